// Why a conversion or one of its outputs stopped: one list of causes for every step, so a
// file's report carries one cause whatever the step (engine/conversion_report.h).
#pragma once

enum class FailureCause : int {
    kNone = 0,
    // An output's, and kHeld and kNoMemory also the picture's.
    kHeld,            // another program holds the file (the host application, typically)
    kNotWritable,     // a read-only file or folder, a folder with the name, no such folder
    kDiskFull,        // the disk has no room for the new content
    kEncoderRefused,  // the writer refused the content (a JPEG wider than its format allows)
    kTgaSideLimit,    // the converted copy is a TGA, whose sides are at most 65535 pixels
    kNoMemory,        // memory could not be obtained
    kBackup,          // the file to be replaced could not be backed up, so it was kept
    // Refused before anything is read or written.
    kNotPictureName,  // no token of the name names a picture format
    kTextureName,     // the accessory's texture name has no form in the system code page, so the
                      // host application could not open the texture
    kTextureQuote,    // the accessory's texture name holds a double quote, which its quoted
                      // string cannot carry
    kWrittenByDrop,   // another picture of the same drop writes its copy over this one, so it is
                      // not read (it would be read half-way through the drop)
    kNotRegularFile,  // a FIFO, a device or a socket named like a picture: reading it could wait
                      // for ever or never end
    kDeviceName,      // a name Windows takes for a device (CON, AUX, COM1, ...), in any folder
    kDroppedTwice,    // an earlier path of the same drop names the same file, which converts
                      // once
    kCollision,       // an earlier picture of the same drop writes an output of the same name
    kNoOutputs,       // every output is off: a drop would read pictures and write nothing
    kPmxNameNotUtf8,  // a PMX model is asked for, and the picture's or texture's name is not
                      // UTF-8, so the model could not name them
    kSheetReplacesAnimation,  // an animation to play whose sheet, its copy, would replace the
                              // picture itself: the animation would be gone from its place, and
                              // the next drop would find the sheet
    // The picture's reader.
    kCannotOpen,     // missing, or cannot be opened
    kBadData,        // not of its format, short or broken
    kNotSupported,   // a variant of the format that is not supported
    kTooLarge,       // larger than the reader takes
    kTooManyFrames,  // an animation to play with more frames than its effect can hold
    kUnknown,        // a result no cause stands for
};
