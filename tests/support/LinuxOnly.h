#pragma once
// Marks a test that checks what only the Linux system shows, or what wine
// cannot show of Windows: the Windows build, run under wine, skips it and
// says why. On Linux it does nothing.

#ifdef _WIN32
#define ULV_LINUX_ONLY_GTEST(reason) GTEST_SKIP() << (reason)
#define ULV_LINUX_ONLY_QTEST(reason) QSKIP(reason)
#else
#define ULV_LINUX_ONLY_GTEST(reason) static_cast<void>(reason)
#define ULV_LINUX_ONLY_QTEST(reason) static_cast<void>(reason)
#endif
