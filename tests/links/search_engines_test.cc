#include "links/search_engines.h"

#include <gtest/gtest.h>

namespace snaphound {
namespace {}  // namespace
}  // namespace snaphound
