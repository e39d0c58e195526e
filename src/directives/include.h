// INCLUDE: assembles another source file at the point of the directive.
#pragma once

#include <cstdint>

#include "expr/CharSource.h"

class Assembler;

uint16_t handleInclude(Assembler& as, CharSource source, int pass);
