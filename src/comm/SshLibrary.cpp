// libssh is opened when the SSH link first calls it (a session that never
// opens an SSH link never loads it): the functions the link uses forward to
// the library. Without the library, making a session fails and the link
// reports it as any other failure to connect.

#include "platform/LazyForward.h"

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

using mv::SshLibrary;

namespace {
// Gives ssh_get_error its answer when libssh could not be opened. In that case ssh_new yields
// nullptr, so there is no session to ask for a message; the text comes from the library loader
// instead, and the session argument plays no part. A caller can therefore ask for the error after
// a failed ssh_new in the same way as after a failed ssh_connect, and gets the reason the library
// did not load.
const char* LoadError()
{
    // The pointer borrows the string's own storage and nothing is copied: it is good only while
    // the string behind Error() lives unchanged, and the caller must not free it. Code that keeps
    // the text for longer has to copy it, as it would with the text of libssh's own ssh_get_error.
    return SshLibrary().Error().c_str();
}
} // namespace

// clang-format off
MV_LAZY_FORWARD(SshLibrary(), ssh_session, ssh_new, nullptr, (void), ())
MV_LAZY_FORWARD(SshLibrary(), void, ssh_free, , (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_options_set, SSH_ERROR, (ssh_session session, enum ssh_options_e type, const void* value), (session, type, value))
MV_LAZY_FORWARD(SshLibrary(), const char*, ssh_get_error, LoadError(), (void* error), (error))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_set_log_callback, SSH_ERROR, (ssh_logging_callback cb), (cb))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_set_log_userdata, SSH_ERROR, (void* data), (data))
MV_LAZY_FORWARD(SshLibrary(), void*, ssh_get_log_userdata, nullptr, (void), ())
MV_LAZY_FORWARD(SshLibrary(), int, ssh_set_log_level, SSH_ERROR, (int level), (level))
MV_LAZY_FORWARD(SshLibrary(), void, ssh_set_blocking, , (ssh_session session, int blocking), (session, blocking))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_connect, SSH_ERROR, (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), void, ssh_disconnect, , (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_is_connected, 0, (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), const char*, ssh_get_serverbanner, nullptr, (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_get_version, SSH_ERROR, (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_get_poll_flags, 0, (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), socket_t, ssh_get_fd, SSH_INVALID_SOCKET, (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_blocking_flush, SSH_ERROR, (ssh_session session, int timeout), (session, timeout))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_userauth_list, 0, (ssh_session session, const char* username), (session, username))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_userauth_none, SSH_AUTH_ERROR, (ssh_session session, const char* username), (session, username))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_userauth_password, SSH_AUTH_ERROR, (ssh_session session, const char* username, const char* password), (session, username, password))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_userauth_kbdint, SSH_AUTH_ERROR, (ssh_session session, const char* user, const char* submethods), (session, user, submethods))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_userauth_kbdint_getnprompts, SSH_ERROR, (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), const char*, ssh_userauth_kbdint_getinstruction, nullptr, (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), const char*, ssh_userauth_kbdint_getprompt, nullptr, (ssh_session session, unsigned int i, char* echo), (session, i, echo))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_userauth_kbdint_setanswer, SSH_ERROR, (ssh_session session, unsigned int i, const char* answer), (session, i, answer))
MV_LAZY_FORWARD(SshLibrary(), enum ssh_known_hosts_e, ssh_session_is_known_server, SSH_KNOWN_HOSTS_ERROR, (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_session_update_known_hosts, SSH_ERROR, (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_get_server_publickey, SSH_ERROR, (ssh_session session, ssh_key* key), (session, key))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_get_publickey_hash, SSH_ERROR, (const ssh_key key, enum ssh_publickey_hash_type type, unsigned char** hash, size_t* hlen), (key, type, hash, hlen))
MV_LAZY_FORWARD(SshLibrary(), char*, ssh_get_fingerprint_hash, nullptr, (enum ssh_publickey_hash_type type, unsigned char* hash, size_t len), (type, hash, len))
MV_LAZY_FORWARD(SshLibrary(), void, ssh_clean_pubkey_hash, , (unsigned char** hash), (hash))
MV_LAZY_FORWARD(SshLibrary(), void, ssh_string_free_char, , (char* s), (s))
MV_LAZY_FORWARD(SshLibrary(), enum ssh_keytypes_e, ssh_key_type, SSH_KEYTYPE_UNKNOWN, (const ssh_key key), (key))
MV_LAZY_FORWARD(SshLibrary(), const char*, ssh_key_type_to_char, nullptr, (enum ssh_keytypes_e type), (type))
MV_LAZY_FORWARD(SshLibrary(), void, ssh_key_free, , (ssh_key key), (key))
MV_LAZY_FORWARD(SshLibrary(), ssh_channel, ssh_channel_new, nullptr, (ssh_session session), (session))
MV_LAZY_FORWARD(SshLibrary(), void, ssh_channel_free, , (ssh_channel channel), (channel))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_channel_open_session, SSH_ERROR, (ssh_channel channel), (channel))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_channel_request_pty_size, SSH_ERROR, (ssh_channel channel, const char* term, int cols, int rows), (channel, term, cols, rows))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_channel_change_pty_size, SSH_ERROR, (ssh_channel channel, int cols, int rows), (channel, cols, rows))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_channel_request_shell, SSH_ERROR, (ssh_channel channel), (channel))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_channel_read_nonblocking, SSH_ERROR, (ssh_channel channel, void* dest, uint32_t count, int is_stderr), (channel, dest, count, is_stderr))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_channel_write, SSH_ERROR, (ssh_channel channel, const void* data, uint32_t len), (channel, data, len))
MV_LAZY_FORWARD(SshLibrary(), uint32_t, ssh_channel_window_size, 0, (ssh_channel channel), (channel))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_channel_is_eof, 1, (ssh_channel channel), (channel))
MV_LAZY_FORWARD(SshLibrary(), int, ssh_channel_is_closed, 1, (ssh_channel channel), (channel))
// clang-format on
