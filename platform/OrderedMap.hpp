#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeroin::platform {

// A map from text keys that keeps its entries in insertion order, so that a JSON object read and written
// back keeps its members where they were.
template <typename T> class OrderedMap {
public:
    using value_type = std::pair<std::string, T>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }

    iterator find(std::string_view key) {
        return std::find_if(entries.begin(), entries.end(), [key](const auto& e) { return e.first == key; });
    }
    const_iterator find(std::string_view key) const {
        return std::find_if(entries.begin(), entries.end(), [key](const auto& e) { return e.first == key; });
    }
    bool contains(std::string_view key) const { return find(key) != end(); }

    // A missing key is appended with a default value.
    T& operator[](std::string_view key) {
        if (auto found = find(key); found != end()) {
            return found->second;
        }
        return entries.emplace_back(std::string(key), T{}).second;
    }

    bool operator==(const OrderedMap&) const = default;

private:
    std::vector<value_type> entries;
};

} // namespace zeroin::platform
