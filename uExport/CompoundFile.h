#pragma once

#include <string>
#include <string_view>

// An OLE2 compound file (the container of Office 97-2003 documents) holding one
// stream, built in memory. A stream shorter than 4,096 bytes is padded with zeros
// so that it lives in the regular sectors, as Excel writes its workbooks.
// Throws Error.
std::string compoundFileWithStream(const char* streamName, std::string_view content);
