#pragma once
#include <cstddef>
#include <cstdint>

// One input through the whole XML path: parsed as file bytes and as UTF-16
// text, loaded into a database, written back out and read again. Aborts when
// an invariant breaks; used by the libFuzzer target and the replay test.
int RunScheduleXmlInput(const std::uint8_t *data, std::size_t size);
