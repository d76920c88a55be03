#include <gtest/gtest.h>

#include "expected.h"
#include "program.h"

namespace {

TEST(Run, Placeholder) {}

}  // namespace
