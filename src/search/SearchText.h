#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The form in which a search compares what was typed with what is stored.
// Both sides are folded the same way, the stored text is never changed:
// compatibility forms become their plain ones (ＡＢＣ and ａｂｃ as abc,
// ｶﾀｶﾅ as カタカナ, ｶﾞ as ガ, ① as 1), letters lose their case, and every run
// of white space, line breaks and ideographic spaces included, becomes one
// blank, so a phrase matches across a line break.
namespace SearchText {

QString fold(QStringView text);

// The same, also giving for each character of the result the index in text
// of the character it came from, and after the last one the index where
// folding ended: the folded range [from, to) came from [origins[from],
// origins[to]). With enough given, folding ends once the result holds that
// many characters; else at the end of text.
QString fold(QStringView text, QList<qsizetype> &origins, qsizetype enough = -1);

} // namespace SearchText
