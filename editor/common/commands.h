// The command numbers and the catalogue message numbers that the code names.
// The key, click and menu tables (mvqn.ini) and the catalogue (mvqn.err)
// speak in these numbers, so they never change; the code says which it means.
#pragma once

namespace mvqn {

// ---- Commands --------------------------------------------------------------------
// Below 50: the edit commands, dispatched on their own; 50 and above: menus,
// the click menu and the rest; 200 and above: assist commands.
constexpr int kCmdNone = 0;
constexpr int kCmdTypeChar = 1;
constexpr int kCmdDuplicate = 2;
constexpr int kCmdExtract = 3;
constexpr int kCmdCut = 4;
constexpr int kCmdSaveQuit5 = 5;        // quit after saving the front file (status 1)
constexpr int kCmdTopOfFile = 8;
constexpr int kCmdEndOfFile = 9;
constexpr int kCmdRedraw = 10;
constexpr int kCmdSwitchWindow = 12;
constexpr int kCmdPageUp = 14;
constexpr int kCmdPageDown = 15;
constexpr int kCmdGotoNoLine = 16;
constexpr int kCmdFind = 19;
constexpr int kCmdReplace = 20;
constexpr int kCmdEscape = 22;
constexpr int kCmdInsertByCode = 23;
constexpr int kCmdRepeatInsertion = 24;
constexpr int kCmdReverseChange = 25;
constexpr int kCmdPlaceCaret = 26;      // at the latest click, following the drag
constexpr int kCmdFindSelected = 27;
constexpr int kCmdFrontOrBack = 28;
constexpr int kCmdToBack = 29;
constexpr int kCmdCancelled = 31;       // what a cancelled menu yields: nothing
constexpr int kCmdUp = 34;
constexpr int kCmdDown = 35;
constexpr int kCmdLeft = 36;
constexpr int kCmdRight = 37;
constexpr int kCmdExtendWithMouse = 39;
constexpr int kCmdUndo = 40;
constexpr int kCmdKeypadPlus = 42;
constexpr int kCmdKeypadMinus = 43;
constexpr int kCmdGestureMenu1 = 45;
constexpr int kCmdGestureMenu2 = 46;
constexpr int kCmdSaveQuit = 48;        // quit after saving the front file (status 1)
constexpr int kCmdQuit = 49;            // quit after asking about changed files (status 5)
constexpr int kCmdFirstMenuLevel = 50;  // commands from here on are not edit commands
// The commands that open menus 1 to 16.
constexpr int kCmdMenu1 = 50;
constexpr int kCmdMenu2 = 51;
constexpr int kCmdMenu3 = 52;
constexpr int kCmdMenu4 = 60;
constexpr int kCmdMenu5 = 65;
constexpr int kCmdMenu6 = 67;
constexpr int kCmdMenu7 = 79;
constexpr int kCmdMenu8 = 80;
constexpr int kCmdMenu9 = 93;           // menus 9 to 16: commands 93 to 100
constexpr int kCmdMenu16 = 100;
constexpr int kCmdPaste = 55;
constexpr int kCmdBackToJump = 56;
constexpr int kCmdCopy = 57;
constexpr int kCmdShowSelection = 58;
constexpr int kCmdInsertOrOvertype = 59;
constexpr int kCmdDeleteSelection = 61;
constexpr int kCmdExchangeWithCut = 62;
constexpr int kCmdOptions = 63;
constexpr int kCmdHelpDefault = 64;     // the command help falls back to
constexpr int kCmdSearchOnce = 66;
constexpr int kCmdDragCopy = 69;
constexpr int kCmdDragMove = 70;
constexpr int kCmdClickMenu = 71;
constexpr int kCmdLoadFile = 73;
constexpr int kCmdWordLeft = 74;
constexpr int kCmdWordRight = 75;
constexpr int kCmdStartOfFile = 78;
constexpr int kCmdNewWindow = 82;
constexpr int kCmdGotoWrittenLine = 84;
constexpr int kCmdReformat = 85;
constexpr int kCmdSecondToFront = 88;
constexpr int kCmdMarkOn = 102;
constexpr int kCmdMarkOff = 103;
constexpr int kCmdLineStart = 105;
constexpr int kCmdLineEnd = 106;
constexpr int kCmdWindowTop = 107;
constexpr int kCmdWindowBottom = 108;
constexpr int kCmdSaveGoOn = 109;       // save the front file over itself and go on editing
constexpr int kCmdKeyReference = 110;   // the page of every key and its command
constexpr int kCmdGotoAskedLine = 111;  // go to a line whose number the prompt line asks for
constexpr int kCmdFirstAssist = 200;
constexpr int kCmdFirstMouseReset = 210;  // 210 to 245 set the screen and mouse up again
constexpr int kCmdLastMouseReset = 245;

// What the dispatcher hands back: go on (0), leave the editor with an exit
// status, or (from an edit command) run the click menu next.
constexpr int kExitDone = 1;           // after commands 5 and 48, and after a failed start
constexpr int kExitQuitUnsaved = 5;    // after command 49
constexpr int kEditAsksClickMenu = 2;

// ---- Catalogue messages (entries of mvqn.err) -------------------------------------
constexpr int kCatCopied = 1;
constexpr int kCatWriteFailed = 2;
constexpr int kCatMarkOn = 3;
constexpr int kCatNoMemory = 4;
constexpr int kCatMemoryLow = 5;
constexpr int kCatMarkOff = 6;
constexpr int kCatNoBuffers = 7;
constexpr int kCatTooManyFiles = 8;
constexpr int kCatCannotOpen = 9;
constexpr int kCatMarkNotOn = 13;
constexpr int kCatBrowserHelp = 18;       // the browser's third row
constexpr int kCatButtonBar = 31;         // its five buttons, hot letters at 0, 16, 32, 49, 71
constexpr int kCatReadingDirectory = 32;
constexpr int kCatNoListMemory = 33;
constexpr int kCatNoDirectoryName = 34;
constexpr int kCatBrowserStatus = 35;     // directory, patterns, entries, list full
constexpr int kCatListFull = 36;
constexpr int kCatPatternsPrompt = 37;
constexpr int kCatDrivePrompt = 38;
constexpr int kCatNoLineNumber = 14;
constexpr int kCatNoAction = 15;
constexpr int kCatWriting = 11;
constexpr int kCatNotSaved = 16;
constexpr int kCatOverwrite = 17;
constexpr int kCatWritten = 19;
constexpr int kCatWriteProtected = 20;
constexpr int kCatCannotWrite = 21;
constexpr int kCatWriteProgress = 22;
constexpr int kCatReadOnly = 23;
constexpr int kCatSaveChanges = 24;
constexpr int kCatCloseCancelled = 25;
constexpr int kCatNeverOpened = 26;
constexpr int kCatCloseFailed = 27;
constexpr int kCatCannotDelete = 29;
constexpr int kCatCannotRename = 30;
constexpr int kCatCharCodePrompt = 41;
constexpr int kCatCharCodeCancelled = 42;
constexpr int kCatQuitWithChanges = 43;
constexpr int kCatQuitCancelled = 44;
constexpr int kCatSearchCancelled = 45;
constexpr int kCatSearchingForward = 46;
constexpr int kCatSearchingBack = 47;
constexpr int kCatSaveAs = 48;
constexpr int kCatNothingToSearch = 49;
constexpr int kCatBanner = 50;
constexpr int kCatReplaceWhat = 51;
constexpr int kCatReplaceRange = 52;
constexpr int kCatConfirmEach = 53;
constexpr int kCatReplaceThis = 54;
constexpr int kCatReplaceCancelled = 55;
constexpr int kCatReplaceWith = 56;
constexpr int kCatReplacing = 57;
constexpr int kCatSearchFor = 58;
constexpr int kCatReplacements = 59;
constexpr int kCatNotFound = 60;
constexpr int kCatNothingToRepeat = 61;
constexpr int kCatNothingToUndo = 62;
constexpr int kCatMarkEnded = 63;
constexpr int kCatInterrupted = 64;
constexpr int kCatFileToEdit = 65;        // the browser's prompt for a new window
constexpr int kCatYes = 66;
constexpr int kCatNo = 67;
constexpr int kCatTextKept = 68;

}  // namespace mvqn
