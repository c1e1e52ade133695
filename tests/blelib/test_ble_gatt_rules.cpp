// How the data library writes to and subscribes to a characteristic, by the properties the
// actuator declares: a characteristic that only takes writes without response must not be
// written with response (such a write is never confirmed, and every send would wait and fail).

#include <gtest/gtest.h>

#include "blelib/BleGattRules.h"

namespace {

using P = QLowEnergyCharacteristic;

TEST(BleGattRules, WriteModeAndSubscriptionFollowTheProperties) {
    struct Case {
        P::PropertyTypes properties;
        BleWriteMode write;
        QByteArray subscribe;
    };
    const QByteArray notify = P::CCCDEnableNotification;
    const QByteArray indicate = P::CCCDEnableIndication;
    const Case cases[] = {
        {P::Write | P::Notify, BleWriteMode::WithResponse, notify},
        {P::WriteNoResponse | P::Notify, BleWriteMode::WithoutResponse, notify},
        {P::Write | P::WriteNoResponse | P::Notify | P::Indicate, BleWriteMode::WithResponse, notify},
        {P::WriteNoResponse | P::Indicate, BleWriteMode::WithoutResponse, indicate},
        {P::Read | P::Notify, BleWriteMode::NotWritable, notify},
        {P::Read, BleWriteMode::NotWritable, QByteArray()},
        {P::Unknown, BleWriteMode::NotWritable, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.properties));
        EXPECT_EQ(BleWriteModeFor(c.properties), c.write);
        EXPECT_EQ(BleSubscribeValueFor(c.properties), c.subscribe);
    }
}

}  // namespace
