#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zeroin::platform {

// A map from text keys that keeps its entries in insertion order, so that a JSON object read and written
// back keeps its members where they were. Lookups go through an index, so filling it stays linear.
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
        const auto found = positions.find(std::string(key));
        return found == positions.end() ? entries.end() : entries.begin() + found->second;
    }
    const_iterator find(std::string_view key) const {
        const auto found = positions.find(std::string(key));
        return found == positions.end() ? entries.end() : entries.begin() + found->second;
    }
    bool contains(std::string_view key) const { return positions.contains(std::string(key)); }

    // A missing key is appended with a default value.
    T& operator[](std::string_view key) {
        const auto [position, added] = positions.try_emplace(std::string(key), entries.size());
        if (added) {
            entries.emplace_back(std::string(key), T{});
        }
        return entries[position->second].second;
    }

    bool operator==(const OrderedMap& other) const { return entries == other.entries; }

private:
    std::vector<value_type> entries;
    std::unordered_map<std::string, std::size_t> positions;
};

} // namespace zeroin::platform
