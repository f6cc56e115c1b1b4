package kxtest;

// Methods of every result type the bridge calls, each with a twin that throws.
public class Fixture {
    public static int staticInt = 42;
    public static short staticShort = -1234;
    public static long staticLong = 7L;
    public static int staticVoidCalls = 0;

    private static final RuntimeException CHEAP = new CheapFailure();

    public int value;
    public String text = "";

    public Fixture() { value = 0; }
    public Fixture(int value) { this.value = value; }
    public Fixture(String text, int value) { this.text = text; this.value = value; }

    public int getInt() { return value + 1; }
    public int getTwo() { return 2; }
    public int kxOverload() { return 10; }
    public int kxOverload(int n) { return 20 + n; }
    public short getShort() { return (short) -12345; }
    public float getFloat() { return 1.5f; }
    public double getDouble() { return -2.25e100; }
    public byte getByte() { return (byte) -5; }
    public void setValue(int value) { this.value = value; }
    public Object getObject() { return "object:" + value; }
    public boolean getTrue() { return true; }
    public boolean getFalse() { return false; }
    public long getLong() { return 0x123456789ABCDEFL; }
    public String join(int n, String s) { return s + ":" + n; }
    public int sumInts(int a, long b, double c) { return (int) (a + b + c); }

    public int failInt() { throw new IllegalStateException("boom int"); }
    public short failShort() { throw new IllegalStateException("boom short"); }
    public float failFloat() { throw new IllegalStateException("boom float"); }
    public double failDouble() { throw new IllegalStateException("boom double"); }
    public byte failByte() { throw new IllegalStateException("boom byte"); }
    public void failVoid() { throw new IllegalStateException("boom void"); }
    public Object failObject() { throw new IllegalStateException("boom object"); }
    public boolean failBoolean() { throw new IllegalStateException("boom boolean"); }
    public long failLong() { throw new IllegalStateException("boom long"); }

    public int failFast() { throw CHEAP; }
    public int failBadToString() { throw new BadToString(); }
    public int failNullToString() { throw new NullToString(); }
    public int failLongText(int length) {
        StringBuilder text = new StringBuilder();
        while (text.length() < length) text.append((char) ('a' + text.length() % 26));
        throw new RuntimeException(text.toString());
    }

    public static boolean staticTrue() { return true; }
    public static boolean staticFalse() { return false; }
    public static Object staticObject(int n) { return "static:" + n; }
    public static void staticVoid() { staticVoidCalls++; }
    public static void staticFail() { throw new IllegalStateException("boom static"); }
    public static boolean staticFailBoolean() { throw new IllegalStateException("boom static"); }
    public static Object staticFailObject() { throw new IllegalStateException("boom static"); }

    // Strings.
    public static String echo(String s) { return s; }
    public static String ofLength(int n) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < n; i++) text.append((char) ('A' + i % 26));
        return text.toString();
    }
    public static String withNul() { return "a\u0000b"; }
    public static String surrogates() { return "x\uD83D\uDE00y"; }
    public static int codeUnits(String s) { return s.length(); }
    public static boolean isEmptyString(Object o) { return o instanceof String && ((String) o).isEmpty(); }

    // Arrays.
    public static byte[] bytes(int n) {
        byte[] result = new byte[n];
        for (int i = 0; i < n; i++) result[i] = (byte) (i + 1);
        return result;
    }
    public static int byteAt(byte[] array, int index) { return array[index]; }
    public static Object elementAt(Object[] array, int index) { return array[index]; }

    // A class of its own from a new loader over the jar of kxload.Fresh; the
    // loader is watched weakly, so a test sees when it has been collected.
    private static java.lang.ref.WeakReference<ClassLoader> freshLoader =
        new java.lang.ref.WeakReference<>(null);
    @SuppressWarnings("deprecation")  // toURI: not in every class library these tests run on
    public static Class<?> loadFresh(String jar) throws Exception {
        java.net.URL[] urls = {new java.io.File(jar).toURL()};
        ClassLoader loader = new java.net.URLClassLoader(urls, null);
        freshLoader = new java.lang.ref.WeakReference<>(loader);
        return Class.forName("kxload.Fresh", true, loader);
    }
    public static boolean freshLoaderCollected() {
        for (int i = 0; i < 10 && freshLoader.get() != null; i++) System.gc();
        return freshLoader.get() == null;
    }

    // Java-side state for the soak test.
    public static long usedHeap() {
        Runtime runtime = Runtime.getRuntime();
        for (int i = 0; i < 3; i++) System.gc();
        return runtime.totalMemory() - runtime.freeMemory();
    }
    // System.setErr looked up when called: a smaller class library may lack it.
    public static void silenceErrors() throws Exception {
        java.io.OutputStream nowhere = new java.io.OutputStream() {
            @Override public void write(int b) {}
        };
        System.class.getMethod("setErr", java.io.PrintStream.class)
            .invoke(null, new java.io.PrintStream(nowhere));
    }

    // No stack trace to fill in or print.
    public static class CheapFailure extends RuntimeException {
        CheapFailure() { super("soak failure"); }
        @Override public synchronized Throwable fillInStackTrace() { return this; }
    }

    // An exception whose object and toString text are watched through weak
    // references: once nothing holds them they are collected. A local
    // reference that the bridge keeps on a native thread would hold them.
    public static class TrackedFailure extends RuntimeException {
        static java.lang.ref.WeakReference<Object> thrown = new java.lang.ref.WeakReference<>(null);
        static java.lang.ref.WeakReference<Object> text = new java.lang.ref.WeakReference<>(null);

        TrackedFailure() { thrown = new java.lang.ref.WeakReference<>(this); }
        @Override public String toString() {
            String result = new String("tracked failure");
            text = new java.lang.ref.WeakReference<>(result);
            return result;
        }
    }
    public int failTracked() { throw new TrackedFailure(); }
    public static boolean trackedCollected() {
        for (int i = 0; i < 5 && (TrackedFailure.thrown.get() != null || TrackedFailure.text.get() != null); i++) {
            System.gc();
        }
        return TrackedFailure.thrown.get() == null && TrackedFailure.text.get() == null;
    }

    public static class BadToString extends RuntimeException {
        @Override public String toString() { throw new IllegalArgumentException("nested"); }
    }

    public static class NullToString extends RuntimeException {
        @Override public String toString() { return null; }
    }

    // The same member names and signatures as Fixture, on another class.
    public static class Other {
        public int getInt() { return 100; }
        public static boolean staticTrue() { return false; }
        public static int staticInt = -42;
    }

    public static class ThrowingConstructor {
        public ThrowingConstructor() { throw new IllegalStateException("no construction"); }
    }

    public static class NoDefaultConstructor {
        public NoDefaultConstructor(int ignored) {}
    }
}
