// Records of a given size for the benchmarks: 10 entries a version, each
// 100-200 bytes of Japanese text with line breaks.
#pragma once

#include "Record.h"

#include <QString>

namespace BenchRecords {

inline QString entryText(int n)
{
    // 100-200 bytes in code page 932: Japanese, ASCII and CR LF mixed.
    QString text = QStringLiteral("不具合 #%1 を修正。\r\n原因：境界条件の確認漏れ。").arg(n);
    const int extra = n % 5;
    for (int i = 0; i < extra; ++i)
        text += QStringLiteral("\r\n確認済み");
    return text;
}

inline void fill(Record &record, int entries)
{
    record.ResetRecord();
    const int versions = entries / 10;
    for (int v = 0; v < versions; ++v) {
        if (v > 0)
            record.AddVersion(1, v / 100, v % 100, 0);
        for (int e = 0; e < 10; ++e) {
            if (e > 0)
                record.AddDebug(v);
            record.SetDebugText(v, e, entryText(v * 10 + e));
        }
    }
}

} // namespace BenchRecords
