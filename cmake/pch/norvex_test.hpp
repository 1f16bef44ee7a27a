// Precompiled once per test binary: the common headers and GoogleTest, which every test
// source includes.
#pragma once

#include "norvex_common.hpp"

#include <gtest/gtest.h>
