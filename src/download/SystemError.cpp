/*
 * Shows failure texts in a stop box; the errno variant converts its number to text and passes it
 * on to the text variant.
 */
#include "download/SystemError.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <cstring>

namespace {

// The system message table allowed at most this many characters.
constexpr qsizetype kMaxMessage = 1024;

} // namespace

void ShowSystemError(const QString &systemText)
{
    // Trimming comes first so that a text of nothing but white space also counts as missing.
    const QString text = systemText.trimmed();
    ShowMessage(text.isEmpty() ? LoadString(IDS_UNKNOWN_ERROR) : text.left(kMaxMessage), MsgIcon::Stop);
}

void ShowSystemErrorCode(int errorNumber)
{
    // Zero means that no error is known; strerror would describe it as a success, so an empty text
    // selects the unknown-error message.
    ShowSystemError(errorNumber == 0 ? QString() : QString::fromLocal8Bit(std::strerror(errorNumber)));
}
