// libFuzzer entry: see FuzzScheduleXml.h.
#include "FuzzScheduleXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return RunScheduleXmlInput(data, size);
}
