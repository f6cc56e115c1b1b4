package kxload;

// Loaded only through throw-away class loaders (its jar is not on the JVM's
// class path), so each loading is a class of its own; generation tells them
// apart.
public class Fresh {
    public static int generation = Integer.getInteger("kxload.generation", 0);
    static {
        System.setProperty("kxload.generation", String.valueOf(generation + 1));
    }

    public static boolean ready() { return true; }
}
