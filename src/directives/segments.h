// Ten segments, each with its own location counter, and the directives
// that move a counter or change the current segment.
#pragma once

#include <array>
#include <cstdint>

#include "expr/CharSource.h"

class Assembler;

constexpr int SEGMENT_COUNT = 10;
constexpr uint8_t CODE_SEGMENT = 0;
constexpr uint8_t DATA_SEGMENT = 1;
constexpr uint8_t FIRST_USER_SEGMENT = 2;

struct Segment {
    uint16_t base = 0;
    uint16_t blockStart = 0;
    uint16_t locationCounter = 0;
    uint16_t total = 0;
};

struct SegmentTable {
    std::array<Segment, SEGMENT_COUNT> segments;
    // The segment that ASEG without an operand selects, once allocated.
    int unnamedSegment = -1;
};

uint16_t currentLocation(const Assembler& as);
void advanceLocation(Assembler& as, uint16_t count);
void resetSegments(Assembler& as);
void closeSegmentBlocks(Assembler& as);
void bindLabelToLocation(Assembler& as);
void selectSegment(Assembler& as, uint8_t number);

uint16_t handleOrg(Assembler& as, CharSource source, int pass);
uint16_t handleCseg(Assembler& as, CharSource source, int pass);
uint16_t handleDseg(Assembler& as, CharSource source, int pass);
uint16_t handleSeg(Assembler& as, CharSource source, int pass);  // SEG and ASEG
