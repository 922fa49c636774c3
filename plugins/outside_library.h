#pragma once
// The C interface of the two outside libraries, shared by the program that
// loads them and the libraries themselves.
//
// Both are shared libraries in the program's folder, named ravodir1.so and
// verinf14.so, each exporting one C function. Texts are NUL-terminated
// UTF-16 in buffers of the sizes below. The owner window is the calling
// program's main window as a QWidget* (both sides link the same Qt), or null.
// The functions run on the program's main thread and return only when their
// window has been closed, since the program releases the library at once.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Code units of the folder buffer (FolDlgDisp's first argument) and of
// every other text buffer.
#define VUVURE_FOLDER_BUFFER_UNITS 513
#define VUVURE_TEXT_BUFFER_UNITS 256

// The caller code the program passes; the libraries take it as a greeting
// and check nothing else by it.
#define VUVURE_CALLER_CODE 0x56555652u

// Shows a folder dialog owned by owner, starting at suggestedFolder (or its
// nearest existing parent). Writes the chosen folder, ending in the path
// separator, into folder (VUVURE_FOLDER_BUFFER_UNITS units); the empty text
// means cancelled. programFolder and dataFileName name the caller's own data
// file (VUVURE_TEXT_BUFFER_UNITS units each); arguments 6 and 7 are 0.
typedef void (*FolDlgDispFunction)(char16_t* folder, void* owner, uint32_t callerCode, const char16_t* programFolder,
                                   const char16_t* dataFileName, uint32_t reserved6, uint32_t reserved7,
                                   const char16_t* suggestedFolder);

// Shows the version window owned by owner with the product name and the
// version, and returns when it is closed. extra5 and extra6 are empty texts
// (VUVURE_TEXT_BUFFER_UNITS units each, like the other two).
typedef void (*FormViewFunction)(void* owner, uint32_t callerCode, const char16_t* productName, const char16_t* version,
                                 const char16_t* extra5, const char16_t* extra6);

#ifdef __cplusplus
}
#endif
