/*
 * Resets, copies and classifies link records, and runs LinkChain, a singly linked FIFO whose nodes
 * own each other through `next` while `tail_` is a raw pointer to the last node. push_back,
 * pop_front and clear keep head_, tail_ and size_ in step, so tail_ is null exactly when head_ is.
 */
#include "links/link_record.h"

namespace snaphound {

void empty_link_record(LinkRecord& record) {
    record.next.reset();
    record.title.clear();
    record.url.clear();
    record.source.clear();
    record.offset = 0;
    record.kind = 0;
    record.status = 0;
    record.width = 0;
    record.height = 0;
}

void copy_link_record(const LinkRecord& from, LinkRecord& to) {
    to.title = from.title;
    to.url = from.url;
    to.source = from.source;
    to.offset = from.offset;
    to.kind = from.kind;
    to.status = from.status;
    to.width = from.width;
    to.height = from.height;
}

// The test order settles overlapping bits: a picture with both KIND_VERIFIED and STATUS_SAVED is
// Downloaded, since only KIND_RESERVED is tested before STATUS_SAVED.
LinkCategory link_category(std::uint32_t kind, std::uint32_t status) {
    if (kind & KIND_RESERVED) return LinkCategory::Skipped;
    if (status & STATUS_SAVED) return LinkCategory::Downloaded;
    if (kind & KIND_VERIFIED) return LinkCategory::Verified;
    if (kind & KIND_PICTURE) return LinkCategory::Picture;
    if (kind & KIND_MOVIE) return LinkCategory::Movie;
    if (status & STATUS_UNRELATED) return LinkCategory::Unrelated;
    if (status & STATUS_BAD) return LinkCategory::Bad;
    if (status & STATUS_VISITED) return LinkCategory::Visited;
    return LinkCategory::Pending;
}

void LinkChain::push_back(std::unique_ptr<LinkRecord> record) {
    // Any chain the record still carries is freed, so the new node really ends the chain that
    // tail_ points at and size_ stays exact.
    record->next.reset();
    LinkRecord* raw = record.get();
    if (tail_) {
        tail_->next = std::move(record);
    } else {
        head_ = std::move(record);
    }
    tail_ = raw;
    ++size_;
}

std::unique_ptr<LinkRecord> LinkChain::pop_front() {
    if (!head_) return nullptr;
    std::unique_ptr<LinkRecord> node = std::move(head_);
    head_ = std::move(node->next);
    if (!head_) tail_ = nullptr;
    --size_;
    return node;
}

void LinkChain::clear() {
    while (head_) head_ = std::move(head_->next);
    tail_ = nullptr;
    size_ = 0;
}

}  // namespace snaphound
