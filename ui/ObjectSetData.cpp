/*
 * Replaces the set's template nodes with those in the "Objects" field, or keeps them when it is
 * absent.
 */
#include "ui/ObjectSetData.hpp"

namespace zeroin {

void ObjectSetData::Load(const platform::AuthoredFields& fields) {
    if (const auto* objects = fields.Find("Objects")) {
        if (!objects->is_array()) {
            fields.Fail("Objects", "expected an array of layout nodes");
        }
        Objects.assign(objects->begin(), objects->end());
    }
}

} // namespace zeroin
