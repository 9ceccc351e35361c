#pragma once
// What the scheduler keeps between calls.

#include <optional>
#include <string>

#include "links/link_record.h"

namespace snaphound {

struct SchedulerState {
    int seed_counter = 0;                  // SeedCounter
    bool second_sweep = false;             // SecondSweep
    LinkChain picture_queue;               // PictureQueue
    LinkChain keyword_hit_queue;           // KeywordHitQueue (only offset is used)
    std::optional<std::string> site_filter;  // SiteFilter
    bool halt = false;                     // SchedulerHalt
    bool service_fetch_pending = false;
    bool message_service_fetched = false;
};

}  // namespace snaphound
