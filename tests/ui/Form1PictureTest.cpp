// The window as drawn: the colours of the background and of each panel, the big digits in the
// number's area and nowhere else, the panels' captions centred, the boxes and their captions
// drawn above the big label.
#include "tests/ui/WindowFixture.h"

#include <algorithm>
#include <cstdint>

namespace {

bool Dark(std::uint32_t rgb) {
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r + g + b < 3 * 80;
}

struct TInk {
    int count = 0;
    TRect box; // of the dark pixels
};

TInk InkIn(const TPixelImage& image, const TRect& area) {
    TInk ink;
    int left = area.Right(), top = area.Bottom(), right = area.Left, bottom = area.Top;
    for (int y = area.Top; y < area.Bottom(); ++y)
        for (int x = area.Left; x < area.Right(); ++x)
            if (Dark(image.At(x, y))) {
                ++ink.count;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    if (ink.count > 0)
        ink.box = {left, top, right - left, bottom - top};
    return ink;
}

class Form1PictureTest : public WindowFixture {
protected:
    void SetUp() override {
        Create();
        Form1->Show();
        Application.ProcessMessages();
        image_ = Form1->GrabImage();
        ASSERT_EQ(image_.Width, 792);
        ASSERT_EQ(image_.Height, 550);
    }

    TPixelImage image_;
};

TEST_F(Form1PictureTest, BackgroundAndPanelsHaveTheirColours) {
    struct Probe {
        const char* what;
        int x, y;
        std::uint32_t rgb;
    };
    // Each panel probed at its centre column, above its caption.
    const std::vector<Probe> probes = {
        {"background", 20, 20, 0xDADAFF},
        {"background between digits and boxes", 396, 345, 0xDADAFF},
        {"count up", 132, 390, 0xFFE8D0},
        {"pause", 396, 390, 0xAAAAFF},
        {"count down", 660, 390, 0xD0FFAC},
        {"count up, bottom", 132, 545, 0xFFE8D0},
        {"count down, right edge", 790, 465, 0xD0FFAC},
        {"start box inside", 150, 363, 0xFFFFFF},
        {"step box inside", 766, 363, 0xFFFFFF},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(image_.At(p.x, p.y), p.rgb)
            << p.what << " at " << p.x << "," << p.y << ": " << std::hex << image_.At(p.x, p.y);
    }
}

TEST_F(Form1PictureTest, TheBigDigitsFillTheNumbersArea) {
    TInk digits = InkIn(image_, {0, 0, 792, 345});
    // "100" at 341 pixels covers a large part of the area above the boxes.
    EXPECT_GT(digits.count, 792 * 345 / 10);
    EXPECT_GT(digits.box.Width, 450);
    EXPECT_GT(digits.box.Height, 200);
    EXPECT_LE(std::abs(digits.box.Left + digits.box.Width / 2 - 396), 6); // centred
    // Nothing at the top or at the sides of the number.
    EXPECT_EQ(InkIn(image_, {0, 0, 792, 30}).count, 0);
    EXPECT_EQ(InkIn(image_, {0, 0, 90, 345}).count, 0);
    EXPECT_EQ(InkIn(image_, {702, 0, 90, 345}).count, 0);
}

TEST_F(Form1PictureTest, PanelCaptionsAreCentredOnTheirPanels) {
    for (TPanel* panel : {Form1->PanelCount, Form1->PanelStop, Form1->PanelCCount}) {
        SCOPED_TRACE(panel->Name());
        const TRect& r = panel->BoundsRect();
        TInk caption = InkIn(image_, r);
        EXPECT_GT(caption.count, 1000);
        EXPECT_GT(caption.box.Width, 120); // two characters of 85 pixels
        EXPECT_LE(std::abs(caption.box.Left + caption.box.Width / 2 - (r.Left + r.Width / 2)), 8);
        EXPECT_LE(std::abs(caption.box.Top + caption.box.Height / 2 - (r.Top + r.Height / 2)), 12);
    }
}

TEST_F(Form1PictureTest, BoxesAndTheirCaptionsAreDrawnOverTheLabel) {
    for (TControl* c :
         {static_cast<TControl*>(Form1->StaticText1), static_cast<TControl*>(Form1->StaticText2)}) {
        SCOPED_TRACE(c->Name());
        EXPECT_GT(InkIn(image_, c->BoundsRect()).count, 50);
    }
    for (TEdit* box : {Form1->EditStartNumber, Form1->EditStep}) {
        SCOPED_TRACE(box->Name());
        const TRect& r = box->BoundsRect();
        TInk digit = InkIn(image_, {r.Left + 2, r.Top + 2, r.Width - 4, r.Height - 4});
        EXPECT_GT(digit.count, 10);                      // the "1"
        EXPECT_LT(digit.box.Left, r.Left + r.Width / 2); // at the left of the box
    }
}

TEST_F(Form1PictureTest, ATickRedrawsTheNumber) {
    Form1->PanelCount->Click();
    Form1->Timer1->Fire();
    Application.ProcessMessages();
    TPixelImage after = Form1->GrabImage();
    TInk one = InkIn(after, {0, 0, 792, 345});
    TInk hundred = InkIn(image_, {0, 0, 792, 345});
    EXPECT_GT(one.count, 0);
    EXPECT_LT(one.count, hundred.count / 2); // "1" is much less ink than "100"
    EXPECT_LT(one.box.Width, 250);
}

} // namespace
