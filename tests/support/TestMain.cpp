// The shared main of every test executable: GUI tests run offscreen unless told otherwise.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) quorvane::testing::SetEnvironment("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
