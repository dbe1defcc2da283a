/*
 * Gathers lines in memory; the destructor writes them at once and commits only a complete write.
 */
#include "platform/WholeLog.h"

#include "platform/SafeSave.h"

namespace ulv {

WholeLog::~WholeLog()
{
    SafeWriter log(path_, FileKind::side);
    if (log.write(text_))
        log.commit();
}

void WholeLog::line(std::string_view text)
{
    text_ += text;
    text_ += " \r\n";
}

} // namespace ulv
