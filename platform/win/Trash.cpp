// "Deletar" on Windows: the file goes to the Recycle Bin through the shell
// (IFileOperation, undoable, with no dialog of its own). A drive without a
// Recycle Bin (a network share) is noTrash, so that the editor asks before
// deleting for good. Bringing a file back is left to the Recycle Bin itself.

#include "platform/Trash.h"
#include "platform/TrashRestore.h"

#include "platform/LastError.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"
#include "platform/win/Win.h"

#include <cerrno>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace ulv {

namespace {

TrashResult failure(TrashOutcome outcome, std::string reason)
{
    setLastError(std::move(reason));
    return {outcome, {}};
}

// Whether the drive that holds `path` has a Recycle Bin.
bool hasRecycleBin(const std::wstring& path)
{
    wchar_t root[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(path.c_str(), root, MAX_PATH))
        return false;
    const UINT type = ::GetDriveTypeW(root);
    if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE)
        return false;
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    return SUCCEEDED(::SHQueryRecycleBinW(root, &info));
}

// Sends the file to the Recycle Bin: 0, or why it could not.
int recycle(const std::wstring& path)
{
    const HRESULT started = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    int error = EIO;
    IFileOperation* operation = nullptr;
    IShellItem* item = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&operation))) &&
        SUCCEEDED(operation->SetOperationFlags(FOF_ALLOWUNDO | FOF_NO_UI | FOFX_RECYCLEONDELETE | FOFX_EARLYFAILURE)) &&
        SUCCEEDED(::SHCreateItemFromParsingName(path.c_str(), nullptr, IID_PPV_ARGS(&item))) &&
        SUCCEEDED(operation->DeleteItem(item, nullptr))) {
        BOOL aborted = FALSE;
        if (SUCCEEDED(operation->PerformOperations()) && SUCCEEDED(operation->GetAnyOperationsAborted(&aborted)) &&
            !aborted)
            error = 0;
    }
    if (item)
        item->Release();
    if (operation)
        operation->Release();
    if (SUCCEEDED(started))
        ::CoUninitialize();
    if (error) {
        // The older shell call, where IFileOperation is missing or refuses.
        std::wstring from = path;
        from.push_back(L'\0'); // a list of names, ended by an empty one
        SHFILEOPSTRUCTW remove{};
        remove.wFunc = FO_DELETE;
        remove.pFrom = from.c_str();
        remove.fFlags = FOF_ALLOWUNDO | FOF_NO_UI;
        if (::SHFileOperationW(&remove) == 0 && !remove.fAnyOperationsAborted)
            error = 0;
    }
    if (error == 0 && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        error = kOpenElsewhere;
    return error;
}

} // namespace

std::string topdirTrash(const std::string&, unsigned)
{
    return {};
}

TrashResult moveToTrash(int folderFd, const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return failure(TrashOutcome::failed, reasonText(EINVAL));
    const std::string folder = win::pathOf(folderFd);
    if (folder.empty())
        return failure(TrashOutcome::failed, "a pasta do arquivo não tem caminho");
    std::wstring path = win::wide(win::joined(folder, name));
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return failure(TrashOutcome::failed, reasonText(win::lastError()));
    if (!hasRecycleBin(path))
        return failure(TrashOutcome::noTrash, "a unidade não tem Lixeira");
    if (const int error = recycle(path))
        return failure(TrashOutcome::failed, "Lixeira: " + reasonText(error));
    clearLastError();
    return {TrashOutcome::moved, {}};
}

TrashResult moveToTrash(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const HANDLE h = ::CreateFileW(win::wide(folder).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return failure(TrashOutcome::failed, reasonText(win::lastError()));
    const int fd = win::adopt(h, true);
    TrashResult result = moveToTrash(fd, name);
    UniqueFd closing(fd);
    return result;
}

RestoreOutcome restoreFromTrash(const std::string&)
{
    setLastError("o arquivo volta pela Lixeira do Windows (Restaurar)");
    return RestoreOutcome::failed;
}

} // namespace ulv
