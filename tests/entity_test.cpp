/*
 * Checks that getRectangle() returns the stored rectangle unchanged, negative y included, and that
 * a second call gives the same.
 */
#include "entity.h"

#include <gtest/gtest.h>

TEST(Entity, GetRectangleCopiesTheRectangle) {
    Entity entity;
    entity.rect = SDL_Rect{3, -4, 40, 20};
    const SDL_Rect first = entity.getRectangle();
    const SDL_Rect second = entity.getRectangle();
    EXPECT_EQ(first.x, 3);
    EXPECT_EQ(first.y, -4);
    EXPECT_EQ(first.w, 40);
    EXPECT_EQ(first.h, 20);
    EXPECT_TRUE(SDL_RectEquals(&first, &second));
}
