// Fault injection: makes chosen DOS calls fail so that the programs' failure
// paths can be tested end to end. The rules come from profile().faults
// (PC_FAULTS), comma-separated:
//
//   OP=CODE      every call of OP fails with DOS error CODE     rename=5
//   OP#N=CODE    only the Nth call of OP fails (counted from 1)  write#3=5
//   diskfull=N   file writes succeed for N more bytes in all; then a write
//                writes what fits and returns the short count, as DOS does
//                on a full disk
//
// OP is the name of a function of pc/dos.h (create, open, close, read, write,
// seek, remove, rename, getAttributes, setAttributes, getFileTime,
// setFileTime, makeDirectory, removeDirectory, setCurrentDirectory,
// getCurrentDirectory, findFirst, findNext, allocate, freeMemory, resizeMemory, getDeviceInfo,
// setDeviceInfo). Calls on the standard handles 0-4 are not counted, so that
// console output does not shift the count of file writes. A failing call has
// no effect besides its error.
#pragma once

#include <cstdint>
#include <string>

namespace pc::dos::faults {

enum class Op {
    create, open, close, read, write, seek, remove, rename, getAttributes,
    setAttributes, getFileTime, setFileTime, makeDirectory, removeDirectory,
    setCurrentDirectory, getCurrentDirectory, findFirst, findNext, allocate, freeMemory, resizeMemory,
    getDeviceInfo, setDeviceInfo,
    count_
};

// Parses rules and, when they are sound, makes them the rules in force (the
// call counts start again). On bad syntax the rules in force are left alone
// and the message names the rule ("PC_FAULTS: unknown operation 'wrte'").
bool configure(const std::string& rules, std::string* error = nullptr);

// Checks only; nothing changes.
bool valid(const std::string& rules, std::string* error = nullptr);

// Counts one call of op; returns the DOS error it must fail with, or 0.
int hit(Op op);
// The calls of op counted since the rules were configured (for sweeps that
// fail each call in turn).
long calls(Op op);

// The number of bytes a file write of count bytes may write now, and takes
// them from the room left on the disk (all of count when no disk limit).
uint32_t takeRoom(uint32_t count);
// Gives back room taken for bytes that the host did not write after all.
void returnRoom(uint32_t count);

// From profile().faults; bad rules give no faults.
void reset();

}  // namespace pc::dos::faults
