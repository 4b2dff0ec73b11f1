#include "SearchText.h"

#include <QChar>
#include <QHash>

#include <array>
#include <atomic>
#include <memory>

namespace {

// How the characters of one block of 256 UTF-16 code units fold. Most fold
// into one character; the few that fold into several (㍻, ﬁ) are kept aside.
// Tables are made for the blocks a text touches, on first use, from Qt's own
// normalisation and case folding, so every search agrees with them.
struct Block
{
    enum Kind : quint8 { plain, blank, combining, several };
    std::array<char16_t, 256> single{};
    std::array<Kind, 256> kind{};
    QHash<char16_t, QString> longer;
};

QString foldedAlone(QStringView c)
{
    return c.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
}

std::unique_ptr<Block> makeBlock(int high)
{
    auto block = std::make_unique<Block>();
    for (int low = 0; low < 256; ++low) {
        const char16_t c = char16_t(high << 8 | low);
        block->single[low] = c;
        if (QChar::isSurrogate(c))
            continue; // folded as a pair, elsewhere
        const QString f = foldedAlone(QStringView(&c, 1));
        if (f.size() == 1 && f.front().isSpace())
            block->kind[low] = Block::blank;
        else if (f.size() == 1) {
            block->single[low] = f.front().unicode();
            block->kind[low] = f.front().combiningClass() != 0 ? Block::combining : Block::plain;
        } else {
            block->kind[low] = Block::several;
            block->longer.insert(c, f);
        }
    }
    return block;
}

const Block &blockOf(char16_t c)
{
    // Made once for the program, by whichever thread asks first; a thread
    // that loses the race throws its own copy away.
    static std::array<std::atomic<Block *>, 256> blocks{};
    static struct Owner
    {
        ~Owner()
        {
            for (auto &b : blocks)
                delete b.load();
        }
    } owner;
    std::atomic<Block *> &slot = blocks[c >> 8];
    if (Block *b = slot.load(std::memory_order_acquire))
        return *b;
    auto made = makeBlock(c >> 8);
    Block *expected = nullptr;
    if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return *made.release();
    return *expected;
}

// Writes the folded text straight into its buffer (a search folds the whole
// folder once), and for each character written the index it came from.
class Folder
{
public:
    Folder(QStringView text, QList<qsizetype> *origins, qsizetype enough)
        : m_text(text), m_origins(origins), m_enough(enough < 0 ? text.size() * 8 + 8 : enough)
    {
        m_out.resize(text.size() + 16);
        m_begin = m_at = reinterpret_cast<char16_t *>(m_out.data());
        m_end = m_begin + m_out.size();
        if (origins) {
            origins->clear();
            origins->reserve(std::min(text.size(), m_enough) + 1);
        }
    }

    QString run()
    {
        const Block &ascii = blockOf(0);
        qsizetype i = 0;
        for (; i < m_text.size() && m_at - m_begin < m_enough; ++i) {
            const char16_t c = m_text[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < m_text.size() && m_text[i + 1].isLowSurrogate()) {
                append(foldedAlone(m_text.sliced(i, 2)), i);
                ++i;
                continue;
            }
            const Block &block = c < 0x100 ? ascii : blockOf(c);
            const char16_t low = c & 0xFF;
            switch (block.kind[low]) {
            case Block::plain:
                appendPlain(block.single[low], i);
                break;
            case Block::blank:
                appendBlank(i);
                break;
            case Block::combining:
                appendCombining(block.single[low], i);
                break;
            case Block::several:
                append(block.longer.value(c), i);
                break;
            }
        }
        if (m_origins)
            m_origins->append(i);
        m_out.truncate(m_at - m_begin);
        return std::move(m_out);
    }

private:
    void room(qsizetype n)
    {
        if (m_end - m_at >= n)
            return;
        const qsizetype written = m_at - m_begin;
        m_out.resize(std::max(m_out.size() * 2, written + n));
        m_begin = reinterpret_cast<char16_t *>(m_out.data());
        m_at = m_begin + written;
        m_end = m_begin + m_out.size();
    }

    void appendPlain(char16_t c, qsizetype from)
    {
        room(1);
        *m_at++ = c;
        if (m_origins)
            m_origins->append(from);
        m_lastBlank = false;
    }

    void appendBlank(qsizetype from)
    {
        if (!m_lastBlank)
            appendPlain(u' ', from);
        m_lastBlank = true;
    }

    void appendCombining(char16_t c, qsizetype from)
    {
        // A voiced sound mark, or any other combining one, joins the
        // character before it where the two have one composed form: ｶﾞ
        // folds to ガ as it does when folded together.
        if (m_at != m_begin && !m_lastBlank) {
            const char16_t pair[] = {m_at[-1], c};
            const QString composed = QStringView(pair, 2).toString().normalized(QString::NormalizationForm_C);
            if (composed.size() == 1) {
                m_at[-1] = composed.front().unicode();
                return;
            }
        }
        appendPlain(c, from);
    }

    void append(const QString &folded, qsizetype from)
    {
        for (const QChar c : folded) {
            if (c.isSpace())
                appendBlank(from);
            else if (c.combiningClass() != 0)
                appendCombining(c.unicode(), from);
            else
                appendPlain(c.unicode(), from);
        }
    }

    QStringView m_text;
    QList<qsizetype> *m_origins;
    qsizetype m_enough;
    QString m_out;
    char16_t *m_begin;
    char16_t *m_at;
    char16_t *m_end;
    bool m_lastBlank = false;
};

} // namespace

namespace SearchText {

QString fold(QStringView text)
{
    return Folder(text, nullptr, -1).run();
}

QString fold(QStringView text, QList<qsizetype> &origins, qsizetype enough)
{
    return Folder(text, &origins, enough).run();
}

} // namespace SearchText
