package app;

/** The main class of the test jar: names itself and its arguments. */
public final class Main {
  public static void main(String[] args) {
    System.out.println("app.Main " + String.join(" ", args));
  }

  public static String where() {
    return System.getProperty("java.class.path");
  }
}
