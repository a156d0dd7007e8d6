// SPDX-License-Identifier: MIT
#include "handlecases.h"

#include "exitcodes.h"
#include "xwindowid.h"

const QList<HandleCase> &handlesNamingNoHost()
{
    static const QList<HandleCase> cases = {
        {"missing handle", {"/p"}, kExitMissingHandle, HandleCase::AtOnce},
        {"handle joined to /p", {"/p123"}, kExitMissingHandle, HandleCase::AtOnce},
        {"zero", {"/p", "0"}, kExitNoHost, HandleCase::AtOnce},
        {"negative", {"/p", "-4242"}, kExitNoHost, HandleCase::AtOnce},
        {"not a number", {"/p", "abc"}, kExitNoHost, HandleCase::AtOnce},
        {"number with trailing text", {"/p", "123abc"}, kExitNoHost, HandleCase::AtOnce},
        {"another /p as the handle", {"/p", "/p", "/p"}, kExitNoHost, HandleCase::AtOnce},
        {"empty", {"/p", ""}, kExitNoHost, HandleCase::AtOnce},
        {"hexadecimal", {"/p", "0x200000"}, kExitNoHost, HandleCase::AtOnce},
        {"one beyond the largest window id",
         {"/p", QString::number(kLargestWindowId + 1)},
         kExitNoHost,
         HandleCase::AtOnce},
        {"beyond 32 bits", {"/p", "4294967296"}, kExitNoHost, HandleCase::AtOnce},
        {"beyond 64 bits", {"/p", "99999999999999999999"}, kExitNoHost, HandleCase::AtOnce},
        // Read as the number 4242, which no window has here.
        {"spaces around the number", {"/p", " 4242 "}, kExitNoHost, HandleCase::BoundedWait},
        {"plus sign", {"/p", "+4242"}, kExitNoHost, HandleCase::BoundedWait},
    };
    return cases;
}
