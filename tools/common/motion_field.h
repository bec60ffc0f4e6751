#pragma once

#include "motion.h"

#include <string_view>

// Calls `use` with the parameter's member of `params` as its own type (a float, an int or a
// double, const when `params` is): the one place in the tools where a parameter's type decides
// what is done. `use` gives the same type back for each.
template <typename Params, typename Use>
decltype(auto) withField(Params& params, const MotionParam& param, Use&& use) {
    switch (param.type) {
        case ParamType::kFloat:
            return use(params.*param.floatField);
        case ParamType::kInt:
            return use(params.*param.intField);
        case ParamType::kDouble:
            break;
    }
    return use(params.*param.doubleField);
}

// The bits the parameter holds in `params`, to compare two records bit for bit.
inline std::string_view fieldBits(const MotionParams& params, const MotionParam& param) {
    return withField(params, param, [](const auto& field) {
        return std::string_view(reinterpret_cast<const char*>(&field), sizeof field);
    });
}
