#pragma once
// The set of known addresses: a compressed character trie. Addresses of one
// hunt share long prefixes (scheme, host, directories), which the trie stores
// once. Comparison is byte for byte (letter case matters).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace snaphound {

class UrlSet {
public:
    UrlSet();
    ~UrlSet();
    UrlSet(const UrlSet&) = delete;
    UrlSet& operator=(const UrlSet&) = delete;
    UrlSet(UrlSet&&) noexcept;
    UrlSet& operator=(UrlSet&&) noexcept;

    // Adds the address with its value (the line offset; 0 for a queued
    // picture, -1 for an address from the URL library). An address already
    // present keeps its first value. Returns true when the address was new.
    bool insert(std::string_view address, std::int64_t value);
    // True when exactly this address was inserted (nodes where two stored
    // addresses part do not count).
    bool contains(std::string_view address) const;
    // The stored value, or nullopt-like false return when absent.
    bool find_value(std::string_view address, std::int64_t& value) const;
    void clear();
    bool empty() const;
    std::size_t size() const;  // number of stored addresses

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace snaphound
