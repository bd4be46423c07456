#pragma once

#include "platform/data/Json.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace zeroin {

// A record of any kind on its way to or from storage.
class RecordData {
public:
    template <class T> static RecordData Of(T record) {
        RecordData data;
        data.record = std::make_shared<const T>(std::move(record));
        data.type = &typeid(T);
        data.write = [](const void* value, platform::JsonStyle style) {
            return platform::ToJson(*static_cast<const T*>(value), style);
        };
        return data;
    }

    // Throws JsonError when the record cannot be written as JSON.
    std::string ToJson(platform::JsonStyle style) const { return write(record.get(), style); }

    template <class T> const T& As() const {
        if (*type != typeid(T)) {
            throw std::bad_cast();
        }
        return *static_cast<const T*>(record.get());
    }

private:
    RecordData() = default;

    std::shared_ptr<const void> record;
    const std::type_info* type = nullptr;
    std::string (*write)(const void*, platform::JsonStyle) = nullptr;
};

// The kind of record a load is to build from the stored text.
class RecordKind {
public:
    template <class T> static RecordKind Of() {
        RecordKind kind;
        kind.parse = [](std::string_view text) -> std::optional<RecordData> {
            auto record = platform::FromJsonOrNull<T>(text);
            if (!record) {
                return std::nullopt;
            }
            return RecordData::Of(std::move(*record));
        };
        return kind;
    }

    // Empty when the text is the JSON literal null. Throws JsonError on text that is not JSON or does not
    // fit the record.
    std::optional<RecordData> Parse(std::string_view text) const { return parse(text); }

private:
    RecordKind() = default;

    std::optional<RecordData> (*parse)(std::string_view) = nullptr;
};

} // namespace zeroin
