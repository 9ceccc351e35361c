#pragma once
// The hunt's counters, as shown in the main window and the status windows.

#include <cstdint>

namespace snaphound {

struct HuntCounters {
    long verified = 0;
    long pictures = 0;
    long failedVerify = 0;
    long movies = 0;
    long links = 0;
    long galleryPages = 0;
    long binarySkipped = 0;
    long pagesVisited = 0;
    long badLinks = 0;
    long unrelated = 0;
    std::int64_t totalBytes = 0;

    // Per-page counters of the page scanned last.
    long pagePictures = 0;
    long pageMovies = 0;
    long pageLinks = 0;

    long visited() const { return binarySkipped + pagesVisited + badLinks + unrelated; }
    // Derived values as shown: never below 0.
    long shown_pending() const { long p = links - visited(); return p < 0 ? 0 : p; }
    long shown_visited() const { long v = visited(); return v < 0 ? 0 : v; }
    long shown_pictures() const { long p = pictures - failedVerify; return p < 0 ? 0 : p; }
};

}  // namespace snaphound
