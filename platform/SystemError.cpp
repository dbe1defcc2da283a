/*
 * Turns error numbers into the Portuguese words that messages show. The program's own codes are
 * negative and the system's errno values positive, so one int carries either and one switch serves
 * both. SafeWriter::lastError and unconfirmedText build their messages from it.
 */
#include "platform/SystemError.h"

#include "platform/FileBytes.h"
#include "platform/LastError.h"
#include "platform/UniqueFd.h"

#include <cerrno>

namespace ulv {

std::string reasonText(int error)
{
    switch (error) {
    case kNotAFile: return "não é um arquivo comum";
    case kForeignLink: return "link de outro usuário, não seguido";
    case kLinkInOpenFolder: return "link numa pasta que outro usuário pode alterar, não seguido";
    case kNoReader: return "ninguém está lendo o pipe";
    case kUnconfirmed: return "gravado, mas o disco não confirmou a gravação";
    case kChangedOnDisk: return "o arquivo mudou no disco desde o Load";
    case kNoInodes: return "sem inodes livres";
    case kWrongSize: return "o arquivo não tem o tamanho esperado";
    case kOpenElsewhere: return "o arquivo está aberto em outro programa (o servidor?)";
    case ENOSPC: return "disco cheio";
#ifdef EDQUOT
    case EDQUOT: return "cota de disco esgotada";
#endif
    case EACCES: return "permissão negada";
    case EPERM: return "operação não permitida";
    case EROFS: return "sistema de arquivos somente leitura";
    case ENAMETOOLONG: return "nome longo demais";
    case ENOENT: return "arquivo ou pasta inexistente";
    case ENOTDIR: return "parte do caminho não é uma pasta";
    case EISDIR: return "é uma pasta";
    case ELOOP: return "links simbólicos demais";
    case EIO: return "erro de entrada e saída";
    case EEXIST: return "o arquivo já existe";
    // EMFILE is the limit of this process and ENFILE that of the whole system; both read the same
    // to the user.
    case EMFILE:
    case ENFILE: return "arquivos abertos demais";
    case ENOMEM: return "memória insuficiente";
    case EFBIG: return "arquivo grande demais";
    case ETXTBSY: return "arquivo em uso";
    case EBUSY: return "recurso ocupado";
    case EXDEV: return "pastas em sistemas de arquivos diferentes";
    // Also reached from SafeWriter::commitNew, which fails with EINVAL when the writer's kind is
    // not newFile.
    case EINVAL: return "nome ou operação inválida neste sistema de arquivos";
    // Keeps the number of an unlisted error, and 0 lands here too as "erro do sistema 0", so
    // callers test for success first.
    default: return "erro do sistema " + std::to_string(error);
    }
}

std::string readError(const std::string& path)
{
    std::size_t size = 0;
    // Opening is the whole test: the call needs `size`, but its value is not used.
    const UniqueFd fd(openRegularFile(path, size));
    if (!fd.ok())
        return lastSystemError();
    return {};
}

} // namespace ulv
