#include "links/url_set.h"

#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace snaphound {

namespace {

constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();

// Nodes live in fixed-size blocks addressed by a 32-bit index: growing the set
// never moves a node (references stay valid during an insert) and never
// leaves more than one block of unused capacity, unlike a doubling vector.
constexpr std::uint32_t NODE_BLOCK_BITS = 12;
constexpr std::uint32_t NODE_BLOCK_SIZE = 1u << NODE_BLOCK_BITS;

// Labels are byte runs in a shared arena of 64 KB slots, addressed by a 32-bit
// offset. A split only shortens a label and points the new node into the same
// bytes, so labels are written once, when an address suffix first arrives.
constexpr std::uint32_t ARENA_SLOT_BITS = 16;
constexpr std::uint32_t ARENA_SLOT_SIZE = 1u << ARENA_SLOT_BITS;
constexpr std::uint64_t ARENA_LIMIT = std::uint64_t{1} << 32;

constexpr std::uint8_t ENDS_HERE = 0x1;   // a stored address ends at this node
constexpr std::uint8_t WIDE_VALUE = 0x2;  // the value is kept in wide_values

struct Node {
    std::uint32_t first_child = NONE;
    std::uint32_t next_sibling = NONE;
    std::uint32_t label_start = 0;
    std::uint32_t label_length = 0;  // never 0: every label holds at least one byte
    std::int32_t value = 0;
    char first = 0;  // the label's first byte, so passing a sibling reads no label
    std::uint8_t flags = 0;
};

}  // namespace

struct UrlSet::Impl {
    std::vector<std::unique_ptr<Node[]>> node_blocks;
    std::uint32_t node_count = 0;

    // slot_base[i] is where arena offset i << ARENA_SLOT_BITS lives. A label
    // longer than a slot gets an allocation of its own spanning several
    // consecutive slots, each pointing into it.
    std::vector<std::unique_ptr<char[]>> arena_blocks;
    std::vector<char*> slot_base;
    std::uint64_t arena_used = 0;  // next free offset; always inside the last slot or at its end

    // Line offsets beyond 32 bits are rare; they are kept aside so that every
    // node stays small.
    std::unordered_map<std::uint32_t, std::int64_t> wide_values;

    std::uint32_t root = NONE;
    bool has_empty = false;  // the empty address is never a node
    std::int64_t empty_value = 0;
    std::size_t count = 0;

    Node& node(std::uint32_t i) { return node_blocks[i >> NODE_BLOCK_BITS][i & (NODE_BLOCK_SIZE - 1)]; }
    const Node& node(std::uint32_t i) const {
        return node_blocks[i >> NODE_BLOCK_BITS][i & (NODE_BLOCK_SIZE - 1)];
    }
    const char* label(const Node& n) const {
        return slot_base[n.label_start >> ARENA_SLOT_BITS] + (n.label_start & (ARENA_SLOT_SIZE - 1));
    }

    std::int64_t value_of(std::uint32_t i) const {
        const Node& n = node(i);
        if (n.flags & WIDE_VALUE) return wide_values.at(i);
        return n.value;
    }

    void set_value(std::uint32_t i, std::int64_t value) {
        Node& n = node(i);
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max()) {
            if (n.flags & WIDE_VALUE) wide_values.erase(i);
            n.flags &= static_cast<std::uint8_t>(~WIDE_VALUE);
            n.value = static_cast<std::int32_t>(value);
        } else {
            n.flags |= WIDE_VALUE;
            n.value = 0;
            wide_values[i] = value;
        }
    }

    // A fresh node; NONE when the index space is exhausted.
    std::uint32_t new_node() {
        if (node_count == NONE) return NONE;
        if ((node_count & (NODE_BLOCK_SIZE - 1)) == 0)
            node_blocks.push_back(std::make_unique<Node[]>(NODE_BLOCK_SIZE));
        return node_count++;
    }

    // Copies `text` (non-empty) into the arena; false when the arena's offset
    // space is full.
    bool store_label(std::string_view text, std::uint32_t& start) {
        const std::uint64_t slots_end = slot_base.size() * std::uint64_t{ARENA_SLOT_SIZE};
        if (text.size() > slots_end - arena_used) {
            // Open fresh slots: one for short labels to share, or a run of
            // them when a single label is longer than a slot.
            const std::uint64_t slots = (text.size() + ARENA_SLOT_SIZE - 1) / ARENA_SLOT_SIZE;
            if (slots_end + slots * ARENA_SLOT_SIZE > ARENA_LIMIT) return false;
            arena_blocks.push_back(
                std::make_unique_for_overwrite<char[]>(slots * ARENA_SLOT_SIZE));
            char* base = arena_blocks.back().get();
            for (std::uint64_t s = 0; s < slots; ++s) slot_base.push_back(base + s * ARENA_SLOT_SIZE);
            arena_used = slots_end;
        }
        start = static_cast<std::uint32_t>(arena_used);
        std::memcpy(slot_base[arena_used >> ARENA_SLOT_BITS] + (arena_used & (ARENA_SLOT_SIZE - 1)),
                    text.data(), text.size());
        arena_used += text.size();
        return true;
    }

    // A node holding `text` (non-empty) as its label and ending an address.
    std::uint32_t make_leaf(std::string_view text, std::int64_t value) {
        std::uint32_t start = 0;
        if (!store_label(text, start)) return NONE;
        const std::uint32_t i = new_node();
        if (i == NONE) return NONE;
        Node& n = node(i);
        n.label_start = start;
        n.label_length = static_cast<std::uint32_t>(text.size());
        n.first = text[0];
        n.flags = ENDS_HERE;
        set_value(i, value);
        return i;
    }

    // The sibling at this level whose label starts with `c`; NONE when there
    // is none, with `last` the final sibling passed.
    std::uint32_t find_sibling(std::uint32_t first, char c, std::uint32_t& last) const {
        last = NONE;
        std::uint32_t i = first;
        while (i != NONE) {
            const Node& n = node(i);
            if (n.first == c) return i;
            last = i;
            i = n.next_sibling;
        }
        return NONE;
    }

    // The node where exactly this (non-empty) address ends; NONE when absent.
    std::uint32_t find(std::string_view address) const {
        std::size_t pos = 0;
        std::uint32_t level = root;
        while (level != NONE) {
            std::uint32_t last = NONE;
            const std::uint32_t i = find_sibling(level, address[pos], last);
            if (i == NONE) return NONE;
            const Node& n = node(i);
            const std::size_t rest = address.size() - pos;
            if (n.label_length > rest) return NONE;
            if (std::memcmp(label(n), address.data() + pos, n.label_length) != 0) return NONE;
            pos += n.label_length;
            if (pos == address.size()) return (n.flags & ENDS_HERE) ? i : NONE;
            level = n.first_child;
        }
        return NONE;
    }

    bool insert(std::string_view address, std::int64_t value);
    // Splits node `i` after its first `keep` label bytes; returns the node now
    // holding the rest of the label (and the old children, value and mark).
    std::uint32_t split(std::uint32_t i, std::uint32_t keep);
};

std::uint32_t UrlSet::Impl::split(std::uint32_t i, std::uint32_t keep) {
    const std::uint32_t tail = new_node();
    if (tail == NONE) return NONE;
    Node& n = node(i);
    Node& t = node(tail);
    t.label_start = n.label_start + keep;
    t.label_length = n.label_length - keep;
    t.first = label(n)[keep];
    t.first_child = n.first_child;
    t.flags = n.flags & ENDS_HERE;
    set_value(tail, value_of(i));
    n.label_length = keep;
    n.first_child = tail;
    set_value(i, 0);
    n.flags = 0;
    return tail;
}

bool UrlSet::Impl::insert(std::string_view address, std::int64_t value) {
    if (address.size() >= ARENA_LIMIT) return false;
    if (root == NONE) {
        root = make_leaf(address, value);
        if (root == NONE) return false;
        ++count;
        return true;
    }
    std::size_t pos = 0;
    std::uint32_t level = root;
    for (;;) {
        std::uint32_t last = NONE;
        const std::uint32_t i = find_sibling(level, address[pos], last);
        const std::string_view rest = address.substr(pos);
        if (i == NONE) {
            const std::uint32_t leaf = make_leaf(rest, value);
            if (leaf == NONE) return false;
            node(last).next_sibling = leaf;
            ++count;
            return true;
        }
        const Node& n = node(i);
        const char* text = label(n);
        std::uint32_t same = 1;  // the first byte matched already
        while (same < n.label_length && same < rest.size() && text[same] == rest[same]) ++same;

        if (same == n.label_length) {
            pos += same;
            if (pos == address.size()) {
                if (n.flags & ENDS_HERE) return false;  // present: the first value stays
                node(i).flags |= ENDS_HERE;
                set_value(i, value);
                ++count;
                return true;
            }
            if (n.first_child == NONE) {
                const std::uint32_t leaf = make_leaf(address.substr(pos), value);
                if (leaf == NONE) return false;
                node(i).first_child = leaf;
                ++count;
                return true;
            }
            level = n.first_child;
            continue;
        }

        // The label and the address part inside the label: split there. When
        // the address ends at the split, the shortened node itself marks it.
        pos += same;
        std::uint32_t leaf = NONE;
        if (pos < address.size()) {
            leaf = make_leaf(address.substr(pos), value);
            if (leaf == NONE) return false;
        }
        const std::uint32_t tail = split(i, same);
        if (tail == NONE) return false;
        if (leaf != NONE) {
            node(tail).next_sibling = leaf;
        } else {
            node(i).flags |= ENDS_HERE;
            set_value(i, value);
        }
        ++count;
        return true;
    }
}

UrlSet::UrlSet() : impl_(std::make_unique<Impl>()) {}
UrlSet::~UrlSet() = default;
UrlSet::UrlSet(UrlSet&&) noexcept = default;
UrlSet& UrlSet::operator=(UrlSet&&) noexcept = default;

bool UrlSet::insert(std::string_view address, std::int64_t value) {
    if (!impl_) impl_ = std::make_unique<Impl>();  // a moved-from set is usable again
    if (address.empty()) {
        if (impl_->has_empty) return false;
        impl_->has_empty = true;
        impl_->empty_value = value;
        ++impl_->count;
        return true;
    }
    return impl_->insert(address, value);
}

bool UrlSet::contains(std::string_view address) const {
    std::int64_t ignored = 0;
    return find_value(address, ignored);
}

bool UrlSet::find_value(std::string_view address, std::int64_t& value) const {
    if (!impl_) return false;
    if (address.empty()) {
        if (impl_->has_empty) value = impl_->empty_value;
        return impl_->has_empty;
    }
    const std::uint32_t i = impl_->find(address);
    if (i == NONE) return false;
    value = impl_->value_of(i);
    return true;
}

// Dropping the blocks frees every node and label at once: no walk, so a deep
// trie cannot exhaust the stack.
void UrlSet::clear() {
    if (impl_) *impl_ = Impl{};
}

bool UrlSet::empty() const { return size() == 0; }

std::size_t UrlSet::size() const { return impl_ ? impl_->count : 0; }

}  // namespace snaphound
