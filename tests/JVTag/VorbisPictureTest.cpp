#include "JVTag/VorbisPicture.h"

#include <gtest/gtest.h>

#include <string>

TEST(VorbisPictureTest, RoundTripsAndRefusesWhatIsNoWholePicture) {
    VorbisPicture picture;
    picture.mime = "image/png";
    picture.description = "cover";
    picture.width = 16;
    picture.height = 12;
    picture.depth = 24;
    for (const std::string& data : {std::string(), std::string("a"), std::string("ab"),
                                    std::string("abc"), std::string(1000, '\xFF')}) {
        picture.data = data;
        VorbisPicture back;
        ASSERT_TRUE(back.decode(picture.encode())) << data.size();
        EXPECT_EQ(back.type, VorbisPicture::kFrontCover);
        EXPECT_EQ(back.mime, "image/png");
        EXPECT_EQ(back.description, "cover");
        EXPECT_EQ(back.width, 16u);
        EXPECT_EQ(back.height, 12u);
        EXPECT_EQ(back.depth, 24u);
        EXPECT_EQ(back.data, data);
    }
    // "AAAA" is three zero bytes: no whole block.
    const std::string whole = picture.encode();
    for (const std::string& text :
         {std::string(), std::string("AAAA"), whole.substr(1), whole + "AAAA",
          "!" + whole.substr(1), whole + "=", whole.substr(0, whole.size() - 4) + "A=AA"}) {
        VorbisPicture refused;
        EXPECT_FALSE(refused.decode(text)) << text.substr(0, 20);
    }
}
