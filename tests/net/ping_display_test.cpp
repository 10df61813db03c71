/*
 * Checks how a round trip in milliseconds becomes a label text and colour, and that a missing
 * measurement hides the label and leaves its text empty.
 */
#include "net/ping_display.h"
#include "support/gtest_qt.h"

#include <gtest/gtest.h>

TEST(PingDisplayTest, TextAndColourByRoundTrip)
{
    // Both sides of each limit are tried: 139 is lime and 140 yellow, 250 is still yellow and 251
    // red.
    const struct
    {
        int ms;
        const char *text;
        const char *colour;
    } cases[] = {
        {0, "Ping:0", "lime"},
        {139, "Ping:139", "lime"},
        {140, "Ping:140", "yellow"},
        {250, "Ping:250", "yellow"},
        {251, "Ping:251", "red"},
        {4000, "Ping:4000", "red"},
    };
    for (const auto &c : cases) {
        const net::PingDisplay display = net::pingDisplay(c.ms);
        EXPECT_TRUE(display.visible) << c.ms;
        EXPECT_EQ(display.text, QString::fromLatin1(c.text));
        EXPECT_EQ(display.colour, QString::fromLatin1(c.colour)) << c.ms;
    }
}

TEST(PingDisplayTest, FailedMeasurementHidesTheLabels)
{
    const net::PingDisplay display = net::pingDisplay(std::nullopt);
    EXPECT_FALSE(display.visible);
    EXPECT_EQ(display.text, QString());
}
