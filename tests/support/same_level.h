#pragma once

// Two levels compared field by field: the width, the spawn point and every object, its kind and
// rectangle, in the level's order.

#include "level.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace support {

inline void expectSameLevel(const Level& read, const Level& written) {
    EXPECT_EQ(read.width(), written.width());
    EXPECT_EQ(read.spawn().x, written.spawn().x);
    EXPECT_EQ(read.spawn().y, written.spawn().y);
    ASSERT_EQ(read.objects().size(), written.objects().size());
    for (std::size_t i = 0; i < read.objects().size(); ++i) {
        const Level::Object& a = read.objects()[i];
        const Level::Object& b = written.objects()[i];
        EXPECT_EQ(a.kind, b.kind) << "object " << i;
        EXPECT_EQ(a.rect.x, b.rect.x) << "object " << i;
        EXPECT_EQ(a.rect.y, b.rect.y) << "object " << i;
        EXPECT_EQ(a.rect.w, b.rect.w) << "object " << i;
        EXPECT_EQ(a.rect.h, b.rect.h) << "object " << i;
    }
}

}  // namespace support
