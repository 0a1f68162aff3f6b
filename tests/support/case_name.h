// The test name of a parameterised case: the case's Name with blanks as underscores (test names allow no blanks).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace oreval {

struct CaseName {
  template <class TCase>
  std::string operator()(const ::testing::TestParamInfo<TCase>& test) const {
    std::string name = test.param.Name;
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    return name;
  }
};

}  // namespace oreval
