package kxwin;

// What the real-JVM suites ask of Java: properties, text, exits and calls
// that take their time.
public class Probe {
    public static String property(String name) { return System.getProperty(name); }

    public static void exit(int status) { System.exit(status); }

    public static void sleep(int millis) throws InterruptedException { Thread.sleep(millis); }

    // A native method of the class library: the JVM reports its linking
    // with -verbose:jni.
    public static boolean fileExists(String path) { return new java.io.File(path).exists(); }

    // The threads the JVM knows, attached host threads among them.
    public static int liveThreads() { return Thread.activeCount(); }

    public static String describeLoader() {
        ClassLoader loader = Probe.class.getClassLoader();
        return loader == null ? "bootstrap" : loader.getClass().getName();
    }
}
