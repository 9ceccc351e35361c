#pragma once
// One link the hunt knows about: a page, picture, movie, seed or service fetch,
// with the two flag words that carry everything else the system knows of it.

#include <cstdint>
#include <memory>
#include <string>

namespace snaphound {

// `kind` bits: what a link is.
inline constexpr std::uint32_t KIND_INDEX = 0x1;         // the reply is the upgrade index
inline constexpr std::uint32_t KIND_PAGE = 0x4;          // a page to visit and scan
inline constexpr std::uint32_t KIND_MEDIA = 0x8;         // picture or movie: fetched as data
inline constexpr std::uint32_t KIND_GALLERY = 0x10;      // a scanned page that held media
inline constexpr std::uint32_t KIND_VERIFIED = 0x40;     // the real size reached the minimum
inline constexpr std::uint32_t KIND_SEED = 0x80;         // start address or engine query
inline constexpr std::uint32_t KIND_HEADER_SEEN = 0x100; // response header examined
inline constexpr std::uint32_t KIND_SERVICE = 0x400;     // a fetch from the vendor
inline constexpr std::uint32_t KIND_RESERVED = 0x800;    // never set; readers treat the line as absent
inline constexpr std::uint32_t KIND_PICTURE = 0x1000;    // always with KIND_MEDIA
inline constexpr std::uint32_t KIND_MOVIE = 0x2000;      // always with KIND_MEDIA

// `status` bits: what has happened to a link.
inline constexpr std::uint32_t STATUS_VISITED = 0x4;
inline constexpr std::uint32_t STATUS_BAD = 0x8;
inline constexpr std::uint32_t STATUS_NOT_FOUND = 0x10;
inline constexpr std::uint32_t STATUS_IN_LIBRARY = 0x40;
inline constexpr std::uint32_t STATUS_UNRELATED = 0x80;
inline constexpr std::uint32_t STATUS_HOST_NOT_FOUND = 0x100;
inline constexpr std::uint32_t STATUS_TIMED_OUT = 0x400;  // transient: never survives a reload
inline constexpr std::uint32_t STATUS_MOVED = 0x1000;
inline constexpr std::uint32_t STATUS_SAVED = 0x2000;

// Whole values the rest of the system writes.
inline constexpr std::uint32_t LINK_KIND_PAGE = KIND_PAGE;
inline constexpr std::uint32_t LINK_KIND_PICTURE = KIND_PICTURE | KIND_MEDIA;  // 0x1008
inline constexpr std::uint32_t LINK_KIND_MOVIE = KIND_MOVIE | KIND_MEDIA;      // 0x2008
inline constexpr std::uint32_t LINK_KIND_SEED = KIND_SEED | KIND_PAGE;         // 0x84
inline constexpr std::uint32_t LINK_KIND_UPGRADE_INDEX = KIND_SERVICE | KIND_INDEX;  // 0x401

// Offsets with a meaning of their own.
inline constexpr std::int64_t OFFSET_NO_LINE = -1;    // seeds: never written
inline constexpr std::int64_t OFFSET_UNWRITTEN = 0;   // queued pictures, service fetches

// Source text of links that have no source page.
inline constexpr const char* NO_SOURCE = "******";

struct LinkRecord {
    std::unique_ptr<LinkRecord> next;  // next node while the record sits in a queue
    std::string title;
    std::string url;
    std::string source;
    std::int64_t offset = 0;  // byte offset of the line; see OFFSET_*
    std::uint32_t kind = 0;
    std::uint32_t status = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Clears every text and number (offset becomes 0); a queue link is dropped.
void empty_link_record(LinkRecord& record);

// Copies texts and numbers of `from` into `to`; `to` keeps its own queue link.
void copy_link_record(const LinkRecord& from, LinkRecord& to);

// The report category of a stored line: the first matching rule wins.
enum class LinkCategory {
    Skipped,     // KIND_RESERVED: treated as absent
    Downloaded,  // "download.htm"
    Verified,    // "verified.htm"
    Picture,     // "pic.htm"
    Movie,       // "movie.htm"
    Unrelated,   // "other.htm"
    Bad,         // "bad.htm"
    Visited,     // "links.htm"
    Pending,     // "pending.htm"
};

LinkCategory link_category(std::uint32_t kind, std::uint32_t status);

// A FIFO chain of records with head and tail, owning its nodes
// (PictureQueue, KeywordHitQueue).
class LinkChain {
public:
    LinkChain() = default;
    LinkChain(const LinkChain&) = delete;
    LinkChain& operator=(const LinkChain&) = delete;
    ~LinkChain() { clear(); }

    bool empty() const { return head_ == nullptr; }
    LinkRecord* front() { return head_.get(); }
    std::size_t size() const { return size_; }

    // Appends the record at the tail.
    void push_back(std::unique_ptr<LinkRecord> record);
    // Unlinks and returns the head; null when empty.
    std::unique_ptr<LinkRecord> pop_front();
    // Frees every node (iteratively: a long chain never recurses).
    void clear();

private:
    std::unique_ptr<LinkRecord> head_;
    LinkRecord* tail_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace snaphound
