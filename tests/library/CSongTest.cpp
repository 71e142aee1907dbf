#include <gtest/gtest.h>

#include "library/CSong.h"

TEST(CSongTest, Placeholder) {
    SongPtr song(new CSong);
    EXPECT_EQ(song->get("TCON", TRUE), " unknown");
}
