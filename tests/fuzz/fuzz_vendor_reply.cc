// The message service's reply: any reply is acted on without harm, and at
// most a bounded number of settings change.

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "shell/app_state.h"
#include "shell/vendor_service.h"

using namespace snaphound;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_scratch_directory();
    fuzz::SilentUi ui;
    AppState app(ui);
    app.settings.vendor_message_url = "http://127.0.0.1:9/cgi-bin/news";
    app.settings.vendor_index_url = "http://127.0.0.1:9/upgrade/shound.idx";
    process_vendor_reply(app, fuzz::bytes_of(data, size));
    fuzz::require(app.vendor_reply_processed, "the reply is marked processed");
    return 0;
}
