#include "platform/Access.h"

#include "platform/Files.h"
#include "platform/ShellFolders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int grantUsersChange(const QString& folder) {
  if (folder.trimmed().isEmpty()) return FilePathNotFound;
  if (liesInHomeFolder(folder)) return FileAccessDenied;
  const group* users = ::getgrnam("users");
  if (!users) return FileGeneralFailure;
  // One handle for the check and the change: a link in the folder's place is never opened, and a
  // folder swapped in after the open is not the one changed.
  const int fd = ::open(QFile::encodeName(QDir::fromNativeSeparators(folder)).constData(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP || errno == ENOTDIR ? FileAccessDenied : fileCodeOf(errno);
  struct stat st {};
  int code = FileOk;
  if (::fstat(fd, &st) != 0 || ::fchown(fd, static_cast<uid_t>(-1), users->gr_gid) != 0 ||
      ::fchmod(fd, (st.st_mode & 07777) | S_IRWXG | S_ISGID) != 0)
    code = fileCodeOf(errno);
  ::close(fd);
  return code;
}

}  // namespace platform
