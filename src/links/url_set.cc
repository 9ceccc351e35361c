#include "links/url_set.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace snaphound {

namespace {

constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();

constexpr std::uint8_t ENDS_HERE = 0x1;   // a stored address ends at this node
constexpr std::uint8_t WIDE_VALUE = 0x2;  // the value is kept in the wide-value table
constexpr std::uint8_t NEAR_LABEL = 0x4;  // the label is held in the node itself
constexpr int NEAR_LENGTH_SHIFT = 4;      // a near label's length, in the high four bits
constexpr std::uint32_t NEAR_MAX = 8;

// Most labels of a crawl are short (a digit, "/", ".jpg", a file name), so
// they live in the node itself and a lookup reads no other memory for them.
// Longer labels are byte runs in the label arena. 24 bytes per node.
struct Node {
    std::uint32_t first_child = NONE;
    std::uint32_t next_sibling = NONE;
    std::int32_t value = 0;
    union Label {
        char near[NEAR_MAX];
        struct {
            std::uint32_t start;
            std::uint32_t length;
        } far;
    } label{};
    char first = 0;  // the label's first byte (labels are never empty)
    std::uint8_t flags = 0;
};

// Nodes in fixed-size blocks addressed by a 32-bit index: growing never moves
// a node and never leaves more than one block unused, unlike a doubling vector.
class NodeStore {
public:
    static constexpr std::uint32_t BLOCK_BITS = 14;
    static constexpr std::uint32_t BLOCK_SIZE = 1u << BLOCK_BITS;

    Node& operator[](std::uint32_t i) { return blocks_[i >> BLOCK_BITS][i & (BLOCK_SIZE - 1)]; }
    const Node& operator[](std::uint32_t i) const {
        return blocks_[i >> BLOCK_BITS][i & (BLOCK_SIZE - 1)];
    }
    std::uint32_t size() const { return size_; }

    // A fresh node; NONE when the index space is exhausted.
    std::uint32_t add() {
        if (size_ == NONE)
            return NONE;
        if ((size_ & (BLOCK_SIZE - 1)) == 0)
            blocks_.push_back(std::make_unique<Node[]>(BLOCK_SIZE));
        return size_++;
    }

private:
    std::vector<std::unique_ptr<Node[]>> blocks_;
    std::uint32_t size_ = 0;
};

// Label bytes in 64 KB slots addressed by a 32-bit offset; a label longer
// than a slot gets a run of consecutive slots in one allocation.
class LabelArena {
public:
    static constexpr std::uint32_t SLOT_BITS = 16;
    static constexpr std::uint32_t SLOT_SIZE = 1u << SLOT_BITS;
    static constexpr std::uint64_t LIMIT = std::uint64_t{1} << 32;

    const char* at(std::uint32_t offset) const {
        return slot_base_[offset >> SLOT_BITS] + (offset & (SLOT_SIZE - 1));
    }

    // Copies the bytes in; false when the offset space is full.
    bool store(const char* bytes, std::size_t length, std::uint32_t& offset) {
        const std::uint64_t slots_end = slot_base_.size() * std::uint64_t{SLOT_SIZE};
        if (length > slots_end - used_) {
            const std::uint64_t slots = (length + SLOT_SIZE - 1) / SLOT_SIZE;
            if (slots_end + slots * SLOT_SIZE > LIMIT)
                return false;
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(slots * SLOT_SIZE));
            char* base = blocks_.back().get();
            for (std::uint64_t s = 0; s < slots; ++s) slot_base_.push_back(base + s * SLOT_SIZE);
            used_ = slots_end;
        }
        offset = static_cast<std::uint32_t>(used_);
        std::memcpy(slot_base_[used_ >> SLOT_BITS] + (used_ & (SLOT_SIZE - 1)), bytes, length);
        used_ += length;
        return true;
    }

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<char*> slot_base_;  // slot i holds offsets i << SLOT_BITS onwards
    std::uint64_t used_ = 0;
};

std::uint32_t label_length(const Node& n) {
    return (n.flags & NEAR_LABEL) ? static_cast<std::uint32_t>(n.flags >> NEAR_LENGTH_SHIFT)
                                  : n.label.far.length;
}

void set_near_label(Node& n, const char* bytes, std::uint32_t length) {
    char copy[NEAR_MAX];
    std::memcpy(copy, bytes, length);  // `bytes` may be this node's own label
    std::memcpy(n.label.near, copy, length);
    n.first = copy[0];
    n.flags = static_cast<std::uint8_t>((n.flags & (ENDS_HERE | WIDE_VALUE)) | NEAR_LABEL |
                                        (length << NEAR_LENGTH_SHIFT));
}

void set_far_label(Node& n, std::uint32_t start, std::uint32_t length, char first) {
    n.label.far.start = start;
    n.label.far.length = length;
    n.first = first;
    n.flags &= ENDS_HERE | WIDE_VALUE;
}

}  // namespace

struct UrlSet::Impl {
    NodeStore nodes;
    LabelArena arena;
    // Line offsets beyond 32 bits are rare; they are kept aside so that every
    // node stays small.
    std::unordered_map<std::uint32_t, std::int64_t> wide_values;

    std::uint32_t root = NONE;  // the first node of the first level
    bool has_empty = false;     // the empty address is never a node
    std::int64_t empty_value = 0;
    std::size_t count = 0;
    std::uint32_t compacted_size = 0;  // node count right after the last compaction

    const char* label(const Node& n) const {
        return (n.flags & NEAR_LABEL) ? n.label.near : arena.at(n.label.far.start);
    }

    std::int64_t value_of(std::uint32_t i) const {
        const Node& n = nodes[i];
        return (n.flags & WIDE_VALUE) ? wide_values.at(i) : n.value;
    }

    void set_value(std::uint32_t i, std::int64_t value) {
        Node& n = nodes[i];
        if (n.flags & WIDE_VALUE)
            wide_values.erase(i);
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max()) {
            n.flags &= static_cast<std::uint8_t>(~WIDE_VALUE);
            n.value = static_cast<std::int32_t>(value);
        } else {
            n.flags |= WIDE_VALUE;
            n.value = 0;
            wide_values[i] = value;
        }
    }

    // A new node ending an address, labelled with `text` (non-empty); NONE
    // when the set is full.
    std::uint32_t make_leaf(std::string_view text, std::int64_t value) {
        std::uint32_t start = 0;
        const bool near = text.size() <= NEAR_MAX;
        if (!near && !arena.store(text.data(), text.size(), start))
            return NONE;
        const std::uint32_t i = nodes.add();
        if (i == NONE)
            return NONE;
        Node& n = nodes[i];
        n = Node{};
        n.flags = ENDS_HERE;
        if (near) {
            set_near_label(n, text.data(), static_cast<std::uint32_t>(text.size()));
        } else {
            set_far_label(n, start, static_cast<std::uint32_t>(text.size()), text[0]);
        }
        set_value(i, value);
        return i;
    }

    // The node at this level whose label starts with `c`; NONE when there is
    // none, with `last` the final node of the level.
    std::uint32_t find_sibling(std::uint32_t first, char c, std::uint32_t& last) const {
        last = NONE;
        for (std::uint32_t i = first; i != NONE;) {
            const Node& n = nodes[i];
            if (n.first == c)
                return i;
            last = i;
            // After a compaction a level's nodes lie one after the other;
            // stepping to i + 1 when the link says so lets the processor fetch
            // the following nodes before this one's link has arrived.
            i = n.next_sibling == i + 1 ? i + 1 : n.next_sibling;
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
            if (i == NONE)
                return NONE;
            const Node& n = nodes[i];
            // The next level is the next cache miss: start it while this
            // label is compared.
            if (n.first_child != NONE)
                __builtin_prefetch(&nodes[n.first_child]);
            const std::uint32_t length = label_length(n);
            if (length > address.size() - pos)
                return NONE;
            if (std::memcmp(label(n), address.data() + pos, length) != 0)
                return NONE;
            pos += length;
            if (pos == address.size())
                return (n.flags & ENDS_HERE) ? i : NONE;
            level = n.first_child;
        }
        return NONE;
    }

    bool insert(std::string_view address, std::int64_t value);
    bool split(std::uint32_t i, std::uint32_t keep, std::string_view rest, std::int64_t value);
    void compact();
};

// Node `i` keeps the first `keep` bytes of its label. A new node takes the
// rest of the label with the old children, value and end mark and becomes the
// only child; a non-empty `rest` of the address becomes its next sibling, an
// empty one means the address ends at `i` itself.
bool UrlSet::Impl::split(std::uint32_t i, std::uint32_t keep, std::string_view rest,
                         std::int64_t value) {
    std::uint32_t leaf = NONE;
    if (!rest.empty()) {
        leaf = make_leaf(rest, value);
        if (leaf == NONE)
            return false;
    }
    const std::uint32_t tail = nodes.add();
    if (tail == NONE)
        return false;

    Node& n = nodes[i];
    Node& t = nodes[tail];
    const std::uint32_t length = label_length(n);
    const char* bytes = label(n);
    t = Node{};
    t.first_child = n.first_child;
    t.next_sibling = leaf;
    t.flags = n.flags & ENDS_HERE;
    if (length - keep <= NEAR_MAX) {
        set_near_label(t, bytes + keep, length - keep);
    } else {
        set_far_label(t, n.label.far.start + keep, length - keep, bytes[keep]);
    }
    set_value(tail, value_of(i));

    if (keep <= NEAR_MAX) {
        set_near_label(n, bytes, keep);
    } else {
        n.label.far.length = keep;
    }
    n.first_child = tail;
    n.flags &= static_cast<std::uint8_t>(~ENDS_HERE);
    set_value(i, 0);
    if (rest.empty()) {
        n.flags |= ENDS_HERE;
        set_value(i, value);
    }
    return true;
}

bool UrlSet::Impl::insert(std::string_view address, std::int64_t value) {
    if (address.size() >= LabelArena::LIMIT)
        return false;
    if (root == NONE) {
        root = make_leaf(address, value);
        if (root == NONE)
            return false;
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
            if (leaf == NONE)
                return false;
            nodes[last].next_sibling = leaf;
            break;
        }
        const Node& n = nodes[i];
        if (n.first_child != NONE)
            __builtin_prefetch(&nodes[n.first_child]);  // as in find
        const std::uint32_t length = label_length(n);
        const char* text = label(n);
        std::uint32_t same = 1;  // the first byte matched already
        while (same < length && same < rest.size() && text[same] == rest[same]) ++same;

        if (same < length) {
            if (!split(i, same, rest.substr(same), value))
                return false;
            break;
        }
        pos += same;
        if (pos == address.size()) {
            if (n.flags & ENDS_HERE)
                return false;  // present: the first value stays
            nodes[i].flags |= ENDS_HERE;
            set_value(i, value);
            break;
        }
        if (n.first_child == NONE) {
            const std::uint32_t leaf = make_leaf(address.substr(pos), value);
            if (leaf == NONE)
                return false;
            nodes[i].first_child = leaf;
            break;
        }
        level = n.first_child;
    }
    ++count;
    // Nodes made since the last compaction sit wherever they were made;
    // rebuilding once the set has grown by half keeps most sibling runs side
    // by side, at a cost of a few copies per node over the set's life.
    constexpr std::uint32_t FIRST_COMPACTION = 4096;
    if (nodes.size() >= std::max(FIRST_COMPACTION, compacted_size + compacted_size / 2))
        compact();
    return true;
}

// Rebuilds the trie so that the nodes of each level lie next to each other
// and long labels are packed without the bytes splits left unused. Works
// level by level from an explicit list, never by recursion.
void UrlSet::Impl::compact() {
    NodeStore out;
    LabelArena out_arena;
    std::unordered_map<std::uint32_t, std::int64_t> out_wide;
    struct Pending {
        std::uint32_t old_first;   // first node of a level still to copy
        std::uint32_t new_parent;  // copied node that gets it as children (NONE: the root level)
    };
    std::vector<Pending> pending{{root, NONE}};
    std::uint32_t new_root = NONE;
    while (!pending.empty()) {
        const Pending level = pending.back();
        pending.pop_back();
        std::uint32_t previous = NONE;
        for (std::uint32_t i = level.old_first; i != NONE; i = nodes[i].next_sibling) {
            const std::uint32_t j = out.add();
            if (j == NONE)
                return;  // cannot happen: the copy is never larger
            Node copy = nodes[i];
            copy.first_child = NONE;
            copy.next_sibling = NONE;
            if (!(copy.flags & NEAR_LABEL) &&
                !out_arena.store(label(nodes[i]), copy.label.far.length, copy.label.far.start))
                return;
            if (copy.flags & WIDE_VALUE)
                out_wide[j] = wide_values.at(i);
            out[j] = copy;
            if (previous != NONE) {
                out[previous].next_sibling = j;
            } else if (level.new_parent != NONE) {
                out[level.new_parent].first_child = j;
            } else {
                new_root = j;
            }
            previous = j;
            if (nodes[i].first_child != NONE)
                pending.push_back({nodes[i].first_child, j});
        }
    }
    nodes = std::move(out);
    arena = std::move(out_arena);
    wide_values = std::move(out_wide);
    root = new_root;
    compacted_size = nodes.size();
}

UrlSet::UrlSet() : impl_(std::make_unique<Impl>()) {}
UrlSet::~UrlSet() = default;
UrlSet::UrlSet(UrlSet&&) noexcept = default;
UrlSet& UrlSet::operator=(UrlSet&&) noexcept = default;

bool UrlSet::insert(std::string_view address, std::int64_t value) {
    if (!impl_)
        impl_ = std::make_unique<Impl>();  // a moved-from set is usable again
    if (address.empty()) {
        if (impl_->has_empty)
            return false;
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
    if (!impl_)
        return false;
    if (address.empty()) {
        if (impl_->has_empty)
            value = impl_->empty_value;
        return impl_->has_empty;
    }
    const std::uint32_t i = impl_->find(address);
    if (i == NONE)
        return false;
    value = impl_->value_of(i);
    return true;
}

// Dropping the blocks frees every node and label at once: no walk, so a deep
// trie cannot exhaust the stack.
void UrlSet::clear() {
    if (impl_)
        *impl_ = Impl{};
}

bool UrlSet::empty() const {
    return size() == 0;
}

std::size_t UrlSet::size() const {
    return impl_ ? impl_->count : 0;
}

}  // namespace snaphound
