#pragma once

#include <QtGlobal>

// The records of the ZIP format that the archive writer and reader share.
namespace tolka::zip::format {

constexpr quint32 local_header_signature = 0x04034b50;
constexpr quint32 central_header_signature = 0x02014b50;
constexpr quint32 end_record_signature = 0x06054b50;
constexpr quint32 spanning_signature = 0x08074b50;

constexpr quint64 local_header_size = 30;
constexpr quint64 central_header_size = 46;
constexpr quint64 end_record_size = 22;

constexpr quint16 method_stored = 0;
constexpr quint16 method_deflate = 8;
constexpr quint16 flag_encrypted = 1;
constexpr quint16 flag_utf8_name = 1 << 11;

} // namespace tolka::zip::format
