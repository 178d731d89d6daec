// Tests that narrow the world limits put the defaults back, whatever the test does.
#pragma once
#include <gtest/gtest.h>

#include "core/context_fields.h"

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { restore(); }
    void TearDown() override { restore(); }
    static void restore() {
        ctx_set_world_limits(-1000000000, -1000000000, 1000000000, 1000000000);
        ctx_set_xf_nesting(0);
        ctx_set_grid3d_filter(0);
    }
};
