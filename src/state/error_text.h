#pragma once

#include <QString>

#include <exception>

// The message of a failure, for the user: the text of a StoreError or FormatError, else the
// what() of any other exception.
QString errorText(const std::exception_ptr &error);
