#include "ui/ObjectSetData.hpp"

namespace zeroin {

void ObjectSetData::Load(const platform::AuthoredFields& fields) {
    if (const auto found = fields.Json().find("Objects"); found != fields.Json().end() && found->is_array()) {
        Objects.assign(found->begin(), found->end());
    }
}

} // namespace zeroin
