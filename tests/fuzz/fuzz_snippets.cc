// The report-snippet file "shound.idx": any file loads without harm.

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "shell/app_state.h"
#include "shell/vendor_service.h"

using namespace snaphound;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_scratch_directory();
    // Each input replaces the snippet file with exactly its bytes.
    fuzz::write_input_file(SNIPPET_FILE, fuzz::bytes_of(data, size));
    fuzz::SilentUi ui;
    AppState app(ui);
    // The file exists, so loading must report success.
    fuzz::require(load_snippets(app), "an existing file loads");
    std::size_t total = 0;
    for (const std::string& snippet : app.snippets) total += snippet.size();
    // The snippets together can hold no more bytes than the file had.
    fuzz::require(total <= size, "snippets come from the file's bytes");
    return 0;
}
