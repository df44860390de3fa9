#include "store/storage.h"

#include "store/io_storage.h"

std::unique_ptr<Storage> makeStorage()
{
    return std::make_unique<IoStorage>();
}
