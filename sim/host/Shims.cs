// Stand-ins for the .NET types that Windows scripts use and that do not work on Linux. The
// profile registers them as type accelerators under the names the scripts spell
// ([Security.Principal.WindowsPrincipal], [Environment], ...), so the scripts run unchanged.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text.Json;
using System.Management.Automation;
using Principal = System.Security.Principal;

namespace QuillmoorSim
{
    // The simulated machine as .NET sees it: administrator rights, drive letters, and the
    // PowerShell drives that make C:\... paths work. The profile calls Initialize once.
    public static class Machine
    {
        public static string Dir { get { return System.Environment.GetEnvironmentVariable("QUILLMOOR_SIM_MACHINE") ?? ""; } }
        static string StatePath { get { return Path.Combine(Dir, "state.json"); } }

        public static void Initialize(SessionState sessionState)
        {
            RegisterAccelerators();
            SyncDrives(sessionState);
        }

        // Type names as the scripts spell them resolve to the stand-ins below.
        static void RegisterAccelerators()
        {
            var acc = typeof(PSObject).Assembly.GetType("System.Management.Automation.TypeAccelerators");
            var add = acc.GetMethod("Add", new[] { typeof(string), typeof(Type) });
            var remove = acc.GetMethod("Remove", new[] { typeof(string) });
            var map = new Dictionary<string, Type> {
                { "Security.Principal.WindowsPrincipal", typeof(WindowsPrincipal) },
                { "Security.Principal.WindowsIdentity", typeof(WindowsIdentity) },
                { "System.Security.Principal.WindowsPrincipal", typeof(WindowsPrincipal) },
                { "System.Security.Principal.WindowsIdentity", typeof(WindowsIdentity) },
                { "Environment", typeof(Environment) },
            };
            foreach (var kv in map)
            {
                remove.Invoke(null, new object[] { kv.Key });
                add.Invoke(null, new object[] { kv.Key, kv.Value });
            }
        }

        static JsonDocument ReadState() { return JsonDocument.Parse(File.ReadAllText(StatePath)); }

        public static bool IsAdmin()
        {
            try
            {
                using (var doc = ReadState())
                {
                    JsonElement a;
                    return !doc.RootElement.TryGetProperty("admin", out a) || a.ValueKind != JsonValueKind.False;
                }
            }
            catch (Exception) { return true; }
        }

        // What Environment.GetLogicalDrives answers on Windows: the names of "all accessible drives
        // on a particular machine in the form <drive letter>:\, including any optical drives or
        // removable media devices" (Microsoft's .NET reference): the volumes' letters and those of
        // the machine's other drives, its "logical_drives".
        public static string[] Drives()
        {
            var letters = new SortedSet<string>(StringComparer.Ordinal);
            foreach (var kv in DriveMap()) letters.Add(kv.Key);
            foreach (var l in OtherDriveLetters()) letters.Add(l);
            var drives = new List<string>();
            foreach (var l in letters) drives.Add(l + ":\\");
            return drives.ToArray();
        }

        // Letters of the machine's drives that are not volumes of its disks: optical drives,
        // network shares, subst drives (state.json "logical_drives", each with its "DriveLetter").
        public static List<string> OtherDriveLetters()
        {
            var result = new List<string>();
            using (var doc = ReadState())
            {
                JsonElement drives;
                if (!doc.RootElement.TryGetProperty("logical_drives", out drives) || drives.ValueKind != JsonValueKind.Array) return result;
                foreach (var d in drives.EnumerateArray())
                {
                    JsonElement letter;
                    if (d.ValueKind != JsonValueKind.Object || !d.TryGetProperty("DriveLetter", out letter) || letter.ValueKind != JsonValueKind.String) continue;
                    string l = (letter.GetString() ?? "").ToUpperInvariant();
                    if (l.Length == 1 && l[0] >= 'A' && l[0] <= 'Z') result.Add(l);
                }
            }
            return result;
        }

        static string lastStamp = "";
        static string Stamp()
        {
            var fi = new FileInfo(StatePath);
            return fi.Exists ? fi.LastWriteTimeUtc.Ticks + "/" + fi.Length : "";
        }

        // Letters of the formatted volumes of online disks, and their directories.
        public static Dictionary<string, string> DriveMap()
        {
            var result = new Dictionary<string, string>();
            using (var doc = ReadState())
            {
                foreach (var disk in doc.RootElement.GetProperty("disks").EnumerateArray())
                {
                    JsonElement offline, parts;
                    if (disk.TryGetProperty("IsOffline", out offline) && offline.ValueKind == JsonValueKind.True) continue;
                    if (!disk.TryGetProperty("partitions", out parts) || parts.ValueKind != JsonValueKind.Array) continue;
                    foreach (var p in parts.EnumerateArray())
                    {
                        JsonElement letter, vol, fs, dir;
                        if (!p.TryGetProperty("DriveLetter", out letter) || letter.ValueKind != JsonValueKind.String) continue;
                        string l = letter.GetString();
                        if (string.IsNullOrEmpty(l)) continue;
                        if (!p.TryGetProperty("volume", out vol) || vol.ValueKind != JsonValueKind.Object) continue;
                        if (!vol.TryGetProperty("FileSystem", out fs) || fs.ValueKind != JsonValueKind.String || fs.GetString() == "") continue;
                        if (!vol.TryGetProperty("dir", out dir)) continue;
                        result[l.ToUpperInvariant()] = Path.Combine(Dir, dir.GetString());
                    }
                }
            }
            return result;
        }

        static readonly Dictionary<string, string> made = new Dictionary<string, string>();

        // One global PowerShell drive per letter; only what changed is touched.
        public static void SyncDrives(SessionState sessionState)
        {
            lastStamp = Stamp();
            var want = DriveMap();
            foreach (var key in new List<string>(made.Keys))
            {
                string root;
                if (want.TryGetValue(key, out root) && root == made[key]) continue;
                try { sessionState.Drive.Remove(key, true, "Global"); } catch (Exception) { }
                made.Remove(key);
            }
            ProviderInfo provider = null;
            foreach (var kv in want)
            {
                if (made.ContainsKey(kv.Key)) continue;
                if (provider == null) provider = sessionState.Provider.GetOne("FileSystem");
                try
                {
                    sessionState.Drive.New(new PSDriveInfo(kv.Key, provider, kv.Value, "", null), "Global");
                    made[kv.Key] = kv.Value;
                }
                catch (Exception) { }
            }
        }

        // Called before each command: another process (diskpart, for example) may have changed the
        // machine's letters; a time stamp check keeps this cheap.
        public static void SyncIfChanged(SessionState sessionState)
        {
            if (Stamp() != lastStamp) SyncDrives(sessionState);
        }

        internal static string Env(string name, string fallback)
        {
            var v = System.Environment.GetEnvironmentVariable(name);
            return string.IsNullOrEmpty(v) ? fallback : v;
        }
    }

    // A failure of a stand-in cmdlet, written as that cmdlet's error with Windows' message.
    public class SimFailure : Exception
    {
        public string Category { get; private set; }
        public SimFailure(string message, string category) : base(message) { Category = category; }
    }

    public sealed class WindowsIdentity : IDisposable
    {
        public static WindowsIdentity GetCurrent() { return new WindowsIdentity(); }
        public static WindowsIdentity GetCurrent(bool ifImpersonating) { return new WindowsIdentity(); }
        public static WindowsIdentity GetCurrent(Principal.TokenAccessLevels desiredAccess) { return new WindowsIdentity(); }

        public string Name { get { return Machine.Env("COMPUTERNAME", "DESKTOP") + "\\" + Machine.Env("USERNAME", "user"); } }
        public string AuthenticationType { get { return "NTLM"; } }
        public bool IsAuthenticated { get { return true; } }
        public bool IsAnonymous { get { return false; } }
        public bool IsGuest { get { return false; } }
        public bool IsSystem { get { return false; } }
        public string User { get { return "S-1-5-21-3623811015-3361044348-30300820-1001"; } }
        public void Dispose() { }
        public override string ToString() { return Name; }
    }

    public sealed class WindowsPrincipal
    {
        public WindowsPrincipal(WindowsIdentity ntIdentity) { Identity = ntIdentity; }
        public WindowsIdentity Identity { get; private set; }

        public bool IsInRole(Principal.WindowsBuiltInRole role)
        {
            return role != Principal.WindowsBuiltInRole.Administrator || Machine.IsAdmin();
        }
        public bool IsInRole(int rid) { return rid != 544 || Machine.IsAdmin(); }
        public bool IsInRole(string role)
        {
            var r = (role ?? "").Trim();
            bool admin = r.EndsWith("Administrators", StringComparison.OrdinalIgnoreCase) || r == "S-1-5-32-544";
            return !admin || Machine.IsAdmin();
        }
    }

    // [Environment] as Windows answers it; everything not about the machine goes to .NET.
    public static class Environment
    {
        static string Profile { get { return Machine.Env("USERPROFILE", System.Environment.GetFolderPath(System.Environment.SpecialFolder.UserProfile)); } }
        static string AppData { get { return Machine.Env("APPDATA", Path.Combine(Profile, "AppData", "Roaming")); } }
        static string LocalAppData { get { return Machine.Env("LOCALAPPDATA", Path.Combine(Profile, "AppData", "Local")); } }
        static string WinDir { get { return Machine.Env("windir", "/Windows"); } }
        static string DriveRoot
        {
            // The system drive's root: the folder that holds the Windows folder.
            get { return Path.GetDirectoryName(WinDir.TrimEnd('/')) ?? "/"; }
        }

        public static string GetFolderPath(System.Environment.SpecialFolder folder)
        {
            return GetFolderPath(folder, System.Environment.SpecialFolderOption.None);
        }

        public static string GetFolderPath(System.Environment.SpecialFolder folder, System.Environment.SpecialFolderOption option)
        {
            string startMenu = Path.Combine(AppData, "Microsoft", "Windows", "Start Menu");
            switch (folder)
            {
                case System.Environment.SpecialFolder.Desktop:
                case System.Environment.SpecialFolder.DesktopDirectory: return Path.Combine(Profile, "Desktop");
                case System.Environment.SpecialFolder.Programs: return Path.Combine(startMenu, "Programs");
                case System.Environment.SpecialFolder.StartMenu: return startMenu;
                case System.Environment.SpecialFolder.Startup: return Path.Combine(startMenu, "Programs", "Startup");
                case System.Environment.SpecialFolder.ApplicationData: return AppData;
                case System.Environment.SpecialFolder.LocalApplicationData: return LocalAppData;
                case System.Environment.SpecialFolder.UserProfile: return Profile;
                case System.Environment.SpecialFolder.MyDocuments: return Path.Combine(Profile, "Documents");
                case System.Environment.SpecialFolder.MyMusic: return Path.Combine(Profile, "Music");
                case System.Environment.SpecialFolder.MyPictures: return Path.Combine(Profile, "Pictures");
                case System.Environment.SpecialFolder.MyVideos: return Path.Combine(Profile, "Videos");
                case System.Environment.SpecialFolder.Favorites: return Path.Combine(Profile, "Favorites");
                case System.Environment.SpecialFolder.Recent: return Path.Combine(AppData, "Microsoft", "Windows", "Recent");
                case System.Environment.SpecialFolder.SendTo: return Path.Combine(AppData, "Microsoft", "Windows", "SendTo");
                case System.Environment.SpecialFolder.Templates: return Path.Combine(AppData, "Microsoft", "Windows", "Templates");
                case System.Environment.SpecialFolder.Windows: return WinDir;
                case System.Environment.SpecialFolder.System: return Path.Combine(WinDir, "System32");
                case System.Environment.SpecialFolder.SystemX86: return Path.Combine(WinDir, "SysWOW64");
                case System.Environment.SpecialFolder.Fonts: return Path.Combine(WinDir, "Fonts");
                case System.Environment.SpecialFolder.ProgramFiles: return Path.Combine(DriveRoot, "Program Files");
                case System.Environment.SpecialFolder.ProgramFilesX86: return Path.Combine(DriveRoot, "Program Files (x86)");
                case System.Environment.SpecialFolder.CommonApplicationData: return Path.Combine(DriveRoot, "ProgramData");
                case System.Environment.SpecialFolder.CommonDesktopDirectory: return Path.Combine(DriveRoot, "Users", "Public", "Desktop");
                case System.Environment.SpecialFolder.CommonPrograms: return Path.Combine(DriveRoot, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs");
                case System.Environment.SpecialFolder.CommonStartMenu: return Path.Combine(DriveRoot, "ProgramData", "Microsoft", "Windows", "Start Menu");
                default: return System.Environment.GetFolderPath(folder, option);
            }
        }

        public static string[] GetLogicalDrives() { return Machine.Drives(); }
        public static string MachineName { get { return Machine.Env("COMPUTERNAME", System.Environment.MachineName); } }
        public static string UserName { get { return Machine.Env("USERNAME", System.Environment.UserName); } }
        public static string UserDomainName { get { return MachineName; } }
        public static string SystemDirectory { get { return Path.Combine(WinDir, "System32"); } }
        public static OperatingSystem OSVersion { get { return new OperatingSystem(PlatformID.Win32NT, new Version(10, 0, 22631, 0)); } }

        // Everything else is .NET's own answer.
        public static string CommandLine { get { return System.Environment.CommandLine; } }
        public static string CurrentDirectory { get { return System.Environment.CurrentDirectory; } set { System.Environment.CurrentDirectory = value; } }
        public static int CurrentManagedThreadId { get { return System.Environment.CurrentManagedThreadId; } }
        public static int ExitCode { get { return System.Environment.ExitCode; } set { System.Environment.ExitCode = value; } }
        public static bool HasShutdownStarted { get { return System.Environment.HasShutdownStarted; } }
        public static bool Is64BitOperatingSystem { get { return System.Environment.Is64BitOperatingSystem; } }
        public static bool Is64BitProcess { get { return System.Environment.Is64BitProcess; } }
        public static bool IsPrivilegedProcess { get { return Machine.IsAdmin(); } }
        public static string NewLine { get { return System.Environment.NewLine; } }
        public static int ProcessId { get { return System.Environment.ProcessId; } }
        public static int ProcessorCount { get { return System.Environment.ProcessorCount; } }
        public static string ProcessPath { get { return System.Environment.ProcessPath; } }
        public static string StackTrace { get { return System.Environment.StackTrace; } }
        public static int SystemPageSize { get { return System.Environment.SystemPageSize; } }
        public static int TickCount { get { return System.Environment.TickCount; } }
        public static long TickCount64 { get { return System.Environment.TickCount64; } }
        public static bool UserInteractive { get { return System.Environment.UserInteractive; } }
        public static Version Version { get { return System.Environment.Version; } }
        public static long WorkingSet { get { return System.Environment.WorkingSet; } }
        public static void Exit(int exitCode) { System.Environment.Exit(exitCode); }
        public static string ExpandEnvironmentVariables(string name) { return System.Environment.ExpandEnvironmentVariables(name); }
        public static void FailFast(string message) { System.Environment.FailFast(message); }
        public static void FailFast(string message, Exception exception) { System.Environment.FailFast(message, exception); }
        public static string[] GetCommandLineArgs() { return System.Environment.GetCommandLineArgs(); }
        public static string GetEnvironmentVariable(string variable) { return System.Environment.GetEnvironmentVariable(variable); }
        public static string GetEnvironmentVariable(string variable, EnvironmentVariableTarget target) { return System.Environment.GetEnvironmentVariable(variable, target); }
        public static IDictionary GetEnvironmentVariables() { return System.Environment.GetEnvironmentVariables(); }
        public static IDictionary GetEnvironmentVariables(EnvironmentVariableTarget target) { return System.Environment.GetEnvironmentVariables(target); }
        public static void SetEnvironmentVariable(string variable, string value) { System.Environment.SetEnvironmentVariable(variable, value); }
        public static void SetEnvironmentVariable(string variable, string value, EnvironmentVariableTarget target) { System.Environment.SetEnvironmentVariable(variable, value, target); }
    }
}
